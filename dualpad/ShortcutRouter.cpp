/*
 * Filters the key events of each routed pane and runs the menu action whose shortcut matches. Qt
 * asks with a ShortcutOverride first, which here only claims the key; the KeyPress that follows
 * triggers the action. Keys that no menu lists go on to the pane.
 */
#include "ShortcutRouter.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// Empty for a modifier pressed alone or an unknown key, which eventFilter lets through.
QKeySequence keyOf(const QKeyEvent &event) {
    const auto key = Qt::Key(event.key());
    if (key == Qt::Key_unknown || key == Qt::Key_Control || key == Qt::Key_Alt ||
        key == Qt::Key_Shift || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return {};
    // Without the keypad flag, Ctrl with the keypad's 5 equals a Ctrl+5 shortcut.
    return QKeySequence(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, key));
}

// Searches depth first in menu order, so the first of two equal shortcuts wins.
QAction *findShortcut(const QList<QAction *> &actions, const QKeySequence &key) {
    for (QAction *action : actions) {
        if (QMenu *submenu = action->menu()) {
            if (QAction *found = findShortcut(submenu->actions(), key))
                return found;
        } else if (!action->isSeparator() && action->shortcut() == key) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

ShortcutRouter::ShortcutRouter(QMenuBar *menuBar, QObject *parent)
    : QObject(parent)
    , menuBar(menuBar) {}

void ShortcutRouter::route(QWidget *pane, QMenu *contextMenu) {
    contextMenus.insert(pane, contextMenu);
    pane->installEventFilter(this);
}

bool ShortcutRouter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const QKeySequence key = keyOf(*static_cast<QKeyEvent *>(event));
    if (key.isEmpty())
        return false;
    QAction *action = actionFor(watched, key);
    if (!action)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claiming the key keeps it from Qt's shortcut map and brings it back as a key press.
        event->accept();
        return true;
    }
    // A disabled action still uses up the key, so the pane does not act on it instead.
    if (action->isEnabled())
        action->trigger();
    return true;
}

QAction *ShortcutRouter::actionFor(QObject *pane, const QKeySequence &key) const {
    if (QAction *action = findShortcut(contextMenus.value(pane)->actions(), key))
        return action;
    return findShortcut(menuBar->actions(), key);
}
