#pragma once

#include <QDir>

#include <optional>

// The folder of real sample texts that the tests read in place, from SHARED_TESTDATA; nothing
// where that is not set or the folder holds no files, and the tests that need it skip.
inline std::optional<QDir> realTextFolder() {
    const QString shared = qEnvironmentVariable("SHARED_TESTDATA");
    if (shared.isEmpty())
        return std::nullopt;
    const QDir folder(shared + QStringLiteral("/real-text"));
    if (folder.entryList(QDir::Files).isEmpty())
        return std::nullopt;
    return folder;
}
