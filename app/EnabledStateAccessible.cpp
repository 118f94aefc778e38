#include "app/EnabledStateAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace quindle {

namespace {

// Set while Qt Quick's own interface for an item is looked up, so the lookup does not come back
// here.
bool lookingUp = false;

// Qt Quick's interface for an item or a window, answering as it does except for an item's
// enabled state and a dialog window's role.
class EnabledStateInterface : public QAccessibleInterface {
public:
    EnabledStateInterface(QObject* object, QAccessibleInterface* quick)
        : object_(object), quick_(quick), quickId_(QAccessible::uniqueId(quick)) {}
    // The cache holds both interfaces for the item; the one it hands out takes the other along.
    ~EnabledStateInterface() override { QAccessible::deleteAccessibleInterface(quickId_); }

    bool isValid() const override { return object_ && quick_->isValid(); }
    QObject* object() const override { return object_; }
    QWindow* window() const override { return quick_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return quick_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return quick_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return quick_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return quick_->parent(); }
    QAccessibleInterface* child(int index) const override { return quick_->child(index); }
    int childCount() const override { return quick_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return quick_->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return quick_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { quick_->setText(t, text); }
    QRect rect() const override { return quick_->rect(); }
    QAccessible::Role role() const override {
        auto* window = qobject_cast<QQuickWindow*>(object_);
        return window && window->type() == Qt::Dialog ? QAccessible::Dialog : quick_->role();
    }
    QAccessible::State state() const override {
        QAccessible::State state = quick_->state();
        auto* item = qobject_cast<QQuickItem*>(object_);
        if (item && !item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
    QColor foregroundColor() const override { return quick_->foregroundColor(); }
    QColor backgroundColor() const override { return quick_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return quick_->interface_cast(type); }
    void virtual_hook(int id, void* data) override { quick_->virtual_hook(id, data); }

private:
    QPointer<QObject> object_;
    QAccessibleInterface* quick_;
    QAccessible::Id quickId_;
};

QAccessibleInterface* withEnabledState(const QString& className, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    // Asked once per class of the object's chain: answer at the first, its own class.
    if (lookingUp || !(item || qobject_cast<QQuickWindow*>(object)) ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    lookingUp = true;
    QAccessibleInterface* quick = QAccessible::queryAccessibleInterface(object);
    lookingUp = false;
    if (!quick) return nullptr;
    if (!item) return new EnabledStateInterface(object, quick);
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        QAccessible::State changed;
        changed.disabled = true;
        changed.focusable = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
    return new EnabledStateInterface(item, quick);
}

} // namespace

void exposeEnabledState() {
    static const bool installed = [] {
        // Factories installed later are asked first.
        QAccessible::installFactory(withEnabledState);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quindle
