#include "EditorFixture.h"
#include "PaneFileDialog.h"
#include "TestFiles.h"
#include "WindowTest.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <optional>

#include <windows.h>

namespace {

QString classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return QString::fromWCharArray(name);
}

QString textOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return QString::fromWCharArray(text);
}

BOOL CALLBACK collectDialog(HWND window, LPARAM list) {
    if (IsWindowVisible(window) && classOf(window) == u"#32770")
        reinterpret_cast<QList<HWND> *>(list)->append(window);
    return TRUE;
}

QList<HWND> dialogsOfThisThread() {
    QList<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), collectDialog, LPARAM(&found));
    return found;
}

struct ChildSearch {
    QString className;
    QList<HWND> found;
};

BOOL CALLBACK collectChild(HWND child, LPARAM data) {
    auto *search = reinterpret_cast<ChildSearch *>(data);
    if (IsWindowVisible(child) && classOf(child) == search->className)
        search->found.append(child);
    return TRUE;
}

QList<HWND> descendantsOf(HWND window, const QString &className) {
    ChildSearch search{className, {}};
    EnumChildWindows(window, collectChild, LPARAM(&search));
    return search.found;
}

QStringList itemsOf(HWND comboBox) {
    QStringList items;
    const auto count = SendMessageW(comboBox, CB_GETCOUNT, 0, 0);
    for (WPARAM index = 0; index < WPARAM(count); ++index) {
        wchar_t item[256] = {};
        if (SendMessageW(comboBox, CB_GETLBTEXTLEN, index, 0) < 256)
            SendMessageW(comboBox, CB_GETLBTEXT, index, LPARAM(item));
        items.append(QString::fromWCharArray(item));
    }
    return items;
}

const QStringList fileTypes{u"テキスト文書"_qs, u"HTML文書"_qs, u"すべてのファイル"_qs};

// What the system's file dialog showed.
struct SeenDialog {
    QString caption;
    QStringList types;
    QString selectedType;
    QString offeredName; // in the file name box
};

// Answers the system's file dialog that the next run of a dialog opens, from a timer that runs
// in the dialog's own message loop: reads what it shows, chooses the type of the given place in
// its list, types the path into its name box, if one is given, and presses its OK button. Any
// other window that then opens (a question before overwriting, a notice of a missing file, the
// editor's error box) is recorded and cancelled.
class SystemDialogAnswerer {
public:
    explicit SystemDialogAnswerer(const QString &path, int type = 0)
        : path(path)
        , type(type) {
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    SeenDialog seen;
    bool answered = false;
    QStringList otherWindows;

private:
    void poll() {
        // Where no system dialog comes, Qt's own is closed, so that the test fails, not hangs.
        if (!answered && ++polls > 100) {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                modal->reject();
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            otherWindows.append(box->text());
            box->reject();
        }
        for (HWND window : dialogsOfThisThread()) {
            if (window == dialog)
                continue;
            if (answered || !answer(window)) {
                otherWindows.append(textOf(window));
                for (const HWND unexpected : {window, dialog}) {
                    PostMessageW(unexpected, WM_COMMAND, IDNO, 0);
                    PostMessageW(unexpected, WM_COMMAND, IDCANCEL, 0);
                }
            }
        }
    }

    // False for a window that is no file dialog of the editor.
    bool answer(HWND window) {
        HWND types = nullptr;
        for (HWND comboBox : descendantsOf(window, u"ComboBox"_qs)) {
            if (itemsOf(comboBox).contains(fileTypes.constFirst()))
                types = comboBox;
        }
        const QList<HWND> nameBoxes = descendantsOf(window, u"Edit"_qs);
        if (!types || nameBoxes.isEmpty())
            return false;
        seen.caption = textOf(window);
        seen.types = itemsOf(types);
        const auto selected = SendMessageW(types, CB_GETCURSEL, 0, 0);
        seen.selectedType = selected >= 0 ? seen.types.value(int(selected)) : QString();
        seen.offeredName = textOf(nameBoxes.constFirst());
        if (type != selected) {
            // As a choice in the list tells the dialog.
            SendMessageW(types, CB_SETCURSEL, WPARAM(type), 0);
            SendMessageW(GetParent(types), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(types), CBN_SELCHANGE), LPARAM(types));
        }
        if (!path.isEmpty())
            SetWindowTextW(nameBoxes.constFirst(), reinterpret_cast<const wchar_t *>(path.utf16()));
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     LPARAM(GetDlgItem(window, IDOK)));
        dialog = window;
        answered = true;
        return true;
    }

    QString path;
    int type;
    QTimer timer;
    HWND dialog = nullptr;
    int polls = 0;
};

} // namespace

// On the windows platform the editor's open and save dialogs are the system's own, with the rules
// of its own dialogs elsewhere, seen and answered through the system's window calls.
class TestFileDialogWindows : public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // First: Qt remembers the last folder of any dialog for the next one.
    void firstRunOpensNoFolderOfTheProgram();
    void typedPathIsTaken_data();
    void typedPathIsTaken();
    void chosenPathIsOfferedNextTime();
    void saveAsWritesTheNameTypedWithTheEditorsExtensionOnly_data();
    void saveAsWritesTheNameTypedWithTheEditorsExtensionOnly();

private:
    // Runs the dialog, answered with the path typed in; the path it took, or none if cancelled.
    std::optional<QString> run(PaneFileDialog &dialog, const QString &typed, SeenDialog *seen);
    // The folder's path, made in the temporary folder, as the system writes it.
    QString folder(const QString &name) const;

    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<QWidget> window;
};

void TestFileDialogWindows::init() {
    directory = std::make_unique<QTemporaryDir>();
    QVERIFY(directory->isValid());
    window = std::make_unique<QWidget>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestFileDialogWindows::cleanup() {
    window.reset();
    WindowTest::cleanup();
}

QString TestFileDialogWindows::folder(const QString &name) const {
    [&] { QVERIFY(QDir(directory->path()).mkpath(name)); }();
    return QDir::toNativeSeparators(directory->filePath(name));
}

std::optional<QString> TestFileDialogWindows::run(PaneFileDialog &dialog, const QString &typed,
                                                  SeenDialog *seen) {
    SystemDialogAnswerer answerer(typed);
    const bool accepted = dialog.execute();
    *seen = answerer.seen;
    [&] {
        QVERIFY2(answerer.answered, "no system file dialog opened");
        QCOMPARE(answerer.otherWindows, QStringList());
    }();
    return accepted ? std::optional(dialog.fileName()) : std::nullopt;
}

// An existing file is taken without a question, and so is a missing one; the dialog has the
// system's caption, and its type list shows the types by name, the first selected.
void TestFileDialogWindows::typedPathIsTaken_data() {
    QTest::addColumn<PaneFileDialog::Purpose>("purpose");
    QTest::addColumn<bool>("exists");
    QTest::newRow("open, existing file") << PaneFileDialog::Purpose::Open << true;
    QTest::newRow("open, missing file") << PaneFileDialog::Purpose::Open << false;
    QTest::newRow("save, existing file") << PaneFileDialog::Purpose::Save << true;
    QTest::newRow("save, new file") << PaneFileDialog::Purpose::Save << false;
}

void TestFileDialogWindows::typedPathIsTaken() {
    QFETCH(PaneFileDialog::Purpose, purpose);
    QFETCH(bool, exists);
    const QString file = QDir::toNativeSeparators(directory->filePath(u"メモ.txt"_qs));
    if (exists) {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
    }
    PaneFileDialog dialog(u"Dialog"_qs, purpose, window.get());
    SeenDialog seen;
    const auto taken = run(dialog, file, &seen);
    QCOMPARE(seen.caption,
             purpose == PaneFileDialog::Purpose::Open ? u"開く"_qs : u"名前を付けて保存"_qs);
    QCOMPARE(seen.types, fileTypes);
    QCOMPARE(seen.selectedType, fileTypes.constFirst());
    QCOMPARE(seen.offeredName, QString());
    QCOMPARE(taken, std::optional(file));
    QCOMPARE(QFile::exists(file), exists);
}

// The next run offers the name chosen before, in its folder: taken as it is, it is the same path.
void TestFileDialogWindows::chosenPathIsOfferedNextTime() {
    const QString file = QDir::toNativeSeparators(directory->filePath(u"next.txt"_qs));
    PaneFileDialog dialog(u"Dialog"_qs, PaneFileDialog::Purpose::Save, window.get());
    SeenDialog seen;
    QCOMPARE(run(dialog, file, &seen), std::optional(file));
    QCOMPARE(run(dialog, QString(), &seen), std::optional(file));
    QCOMPARE(seen.offeredName, u"next.txt"_qs);
}

// With nothing chosen yet, the system picks the folder: not the working folder, which is the
// program's own when it is started from the desktop.
void TestFileDialogWindows::firstRunOpensNoFolderOfTheProgram() {
    const QString working = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(working); });
    QVERIFY(QDir::setCurrent(directory->path()));
    PaneFileDialog dialog(u"Dialog"_qs, PaneFileDialog::Purpose::Open, window.get());
    SeenDialog seen;
    const auto taken = run(dialog, u"bare.txt"_qs, &seen);
    QVERIFY(taken);
    QVERIFY2(QFileInfo(*taken).absolutePath() != QFileInfo(directory->path()).absoluteFilePath(),
             qPrintable(*taken));
}

// Whichever type is chosen, the file written is the name typed, with ".txt" added by the editor
// where the whole path holds no ".", and by no one else.
void TestFileDialogWindows::saveAsWritesTheNameTypedWithTheEditorsExtensionOnly_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // For each type a name with no extension and one with another type's extension.
    const QStringList otherExtension{u"memo.htm"_qs, u"memo.txt"_qs, u"memo.htm"_qs};
    for (int type = 0; type < fileTypes.size(); ++type) {
        const QString &other = otherExtension.at(type);
        const auto row = [&](const char *folderName, const QString &typed, const QString &written) {
            QTest::addRow("%s, %s in %s", qPrintable(fileTypes.at(type)), qPrintable(typed),
                          folderName)
                << type << QString::fromLatin1(folderName) << typed << written;
        };
        row("plain", u"memo"_qs, u"memo.txt"_qs);
        row("plain", other, other);
        row("my.docs", u"memo"_qs, u"memo"_qs);
        row("my.docs", other, other);
    }
}

void TestFileDialogWindows::saveAsWritesTheNameTypedWithTheEditorsExtensionOnly() {
    QFETCH(int, type);
    QFETCH(QString, folderName);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    const QString place = folder(folderName);
    if (folderName == u"plain" && place.contains(u'.'))
        QSKIP("the temporary folder's path holds a '.'");
    window.reset();
    EditorFixture editor;
    Pane *pane = editor.pane("Memo1");
    pane->setFocus();
    QTest::keyClicks(pane, u"abc"_qs);
    SystemDialogAnswerer answerer(place + u'\\' + typed, type);
    editor.choose("SaveAs1");
    QVERIFY2(answerer.answered, "no system file dialog opened");
    QCOMPARE(answerer.seen.selectedType, fileTypes.constFirst());
    QCOMPARE(answerer.otherWindows, QStringList());
    QCOMPARE(QDir(place).entryList(QDir::Files), QStringList{written});
    QCOMPARE(bytesOf(place + u'\\' + written), QByteArray("abc"));
    QCOMPARE(pane->filePath(), place + u'\\' + written);
}

DUALPAD_TEST_MAIN(TestFileDialogWindows)
#include "test_file_dialog_windows.moc"
