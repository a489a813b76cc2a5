#pragma once

#include <QHash>
#include <QObject>

class QAction;
class QKeyEvent;
class QKeySequence;
class QMenu;
class QMenuBar;
class QWidget;

// Gives a key pressed in a pane to the menus before the pane sees it: the pane's own context
// menu first, then the menu bar. The text widget would otherwise claim keys such as Ctrl+C for
// itself, and the two menus would make Qt's shortcuts ambiguous.
class ShortcutRouter : public QObject {
    Q_OBJECT

public:
    ShortcutRouter(QMenuBar *menuBar, QObject *parent);

    void route(QWidget *pane, QMenu *contextMenu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *actionFor(QObject *pane, const QKeySequence &key) const;

    QMenuBar *menuBar;
    QHash<QObject *, QMenu *> contextMenus;
};
