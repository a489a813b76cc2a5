#include "EditorFixture.h"

#include <QMenu>
#include <QTest>

EditorFixture::EditorFixture()
    : form(std::make_unique<TForm1>()) {
    form->show();
    // Without a window manager nobody gives a new window the focus: ask for it.
    if (QTest::qWaitForWindowExposed(form.get()))
        form->activateWindow();
    // A window without the focus takes no keys: every check after this would be void.
    if (!QTest::qWaitForWindowActive(form.get()))
        QTest::qFail("the editor window did not become active", __FILE__, __LINE__);
}

EditorFixture::~EditorFixture() = default;

Pane *EditorFixture::pane(const char *name) const {
    return form->findChild<Pane *>(QString::fromLatin1(name));
}

QAction *EditorFixture::item(const char *name) const {
    return form->findChild<QAction *>(QString::fromLatin1(name));
}

QMenu *EditorFixture::menu(const char *name) const {
    return form->findChild<QMenu *>(QString::fromLatin1(name));
}

void EditorFixture::choose(const char *itemName) const {
    item(itemName)->trigger();
}
