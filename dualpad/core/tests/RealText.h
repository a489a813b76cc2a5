#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QString>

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

// A sample text as the reading rules leave it in code page 932, worked out once outside the
// program (each lone CR or LF outside a two-byte character made CR LF, the text cut at a NUL) and
// checked by hand: a test compares with these, never with the rules' own result.
struct RealSample {
    const char *name;
    qsizetype size;       // bytes after the rules
    qsizetype lineBreaks; // CR LF pairs after the rules, where no CR or LF is left alone
    const char *sha256;   // of the bytes after the rules
};

inline constexpr RealSample realSamples[] = {
    {"chuo-u_yomenai-moji_cp932_crlf.html", 4560, 140,
     "7151b8a110f6a93c3ba5d93a58d15ae1e2b39590d0a9cf83e9038766ea402fc9"},
    {"gakumon_CP932_CRLF.txt", 9472, 17,
     "9bef2cb80ff98013e144c475d3c19caf04b94356f278bf74c973468dc6f444fe"},
    {"gakumon_SJIS-2004_CRLF_garbled.txt", 9220, 17,
     "bf379d47cdf3cc9329cfb199289e5a03b10721ec66aa5a5ece04f166d1f5053e"},
    // 753 lone CRs, no LF: each CR gains an LF.
    {"rashomon_pg_sjis_loneCR.txt", 25365, 753,
     "5e3199fb65b31592d1c01cc23d8ef85848307cd976aff828bb8af9f2854accad"},
};

inline const RealSample &realSample(const QString &name) {
    for (const RealSample &sample : realSamples) {
        if (name == QLatin1String(sample.name))
            return sample;
    }
    qFatal("no expectation written down for the sample %s", qPrintable(name));
}

// The measures of bytes that a test compares with a sample's: "size lineBreaks sha256".
inline QByteArray measuresOf(const QByteArray &bytes) {
    return QByteArray::number(bytes.size()) + ' ' + QByteArray::number(bytes.count("\r\n")) + ' ' +
           QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

inline QByteArray measuresOf(const RealSample &sample) {
    return QByteArray::number(sample.size) + ' ' + QByteArray::number(sample.lineBreaks) + ' ' +
           sample.sha256;
}
