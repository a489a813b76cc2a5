// The yardstick for the editor's start-up: a minimal Qt Widgets window with a menu bar and two
// text panes side by side, and nothing else. With the argument "ja" its menus have Japanese
// titles, so that it loads a Japanese font as the editor must. It covers the work area, as the
// editor's window does, so that both paint as much.
#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    const bool japanese = application.arguments().contains("ja");
    const QStringList titles = japanese ? QStringList{u"ファイル"_qs, u"編集"_qs, u"ヘルプ"_qs}
                                        : QStringList{"File", "Edit", "Help"};
    for (const QString &title : titles)
        window.menuBar()->addMenu(title)->addAction(title);
    auto *panes = new QWidget;
    auto *layout = new QHBoxLayout(panes);
    layout->addWidget(new QPlainTextEdit);
    layout->addWidget(new QPlainTextEdit);
    window.setCentralWidget(panes);
    window.setGeometry(window.screen()->availableGeometry());
    window.show();
    return application.exec();
}
