/*
 * Asks a throwaway OpenGL context for its renderer's name and switches Qt Quick to the software
 * renderer when that name is a processor-drawn one. A probe that fails gives an empty name, which
 * matches nothing and leaves Qt's own choice in place.
 */
#include "app/SceneGraph.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace quindle {

namespace {

// Mesa's processor-drawn renderers: llvmpipe, softpipe and the older swrast.
bool drawnByProcessor(const QByteArray& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (renderer.contains(name)) return true;
    return false;
}

QByteArray openGLRenderer() {
    QOpenGLContext context;
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is still current, since the string belongs to OpenGL; a null one
    // becomes an empty name.
    QByteArray renderer = name ? QByteArray(name) : QByteArray();
    context.doneCurrent();
    return renderer;
}

} // namespace

void chooseSceneGraph() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
    if (drawnByProcessor(openGLRenderer())) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace quindle
