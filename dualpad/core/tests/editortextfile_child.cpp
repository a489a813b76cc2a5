// The text-file core in a process of its own, so that the tests can run it as another user:
//   editortextfile_child write PATH TEXT  saves TEXT to PATH and prints the failure, if any
//   editortextfile_child codepage         prints the code page the user's locale gives
#include "CodePage.h"
#include "EditorTextFile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        const QString failure = EditorTextFile::write(QString::fromUtf8(argv[2]), argv[3]);
        std::fputs(failure.toUtf8().constData(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "codepage") == 0) {
        std::fputs(CodePage::fromLocale().name().constData(), stdout);
        return 0;
    }
    std::fputs("usage: editortextfile_child write PATH TEXT | codepage\n", stderr);
    return 2;
}
