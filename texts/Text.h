#pragma once

#include <QCoreApplication>
#include <QString>

namespace quindle::texts {

// A text of the window or the terminal, as its Simplified Chinese source and the context lupdate
// files it under; read, it is translated into the language installed at that moment, so a text
// named before the translations are loaded still reads in the user's language.
struct Text {
    const char* source;
    const char* context = "Texts";

    QString translated() const { return QCoreApplication::translate(context, source); }
    operator QString() const { return translated(); }
    friend QString operator+(const Text& text, const QString& more) { return text.translated() + more; }
    friend QString operator+(const QString& before, const Text& text) { return before + text.translated(); }
};

} // namespace quindle::texts
