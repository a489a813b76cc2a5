// The fuzz target's check as a plain program, for where libFuzzer is not (mingw) or not wanted
// (the ordinary test run): every seed, then inputs made from them at random for a bounded time.
//   test_fuzz_textfile [seconds]    (FUZZ_SEED=n repeats the inputs of an earlier run)
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void check(const QByteArray &input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), input.size());
}

QList<QByteArray> seeds() {
    QList<QByteArray> found;
    const QDir folder(QStringLiteral(FUZZ_SEEDS));
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found.append(file.readAll());
    }
    return found;
}

// A seed changed a few times over, or bytes at random: single bytes replaced, put in or taken out,
// and stretches of another seed spliced in, kept below the longest input libFuzzer is given.
class InputMaker {
public:
    InputMaker(const QList<QByteArray> &seeds, std::uint32_t seed)
        : seeds_(seeds)
        , random_(seed) {}

    QByteArray next() {
        QByteArray input = pick(8) == 0 ? randomBytes(pick(64)) : seeds_.at(pick(seeds_.size()));
        for (int changes = 1 + pick(8); changes > 0; --changes)
            change(input);
        return input.left(longest);
    }

private:
    static constexpr qsizetype longest = 4096;

    qsizetype pick(qsizetype below) {
        return below <= 1 ? 0 : std::uniform_int_distribution<qsizetype>(0, below - 1)(random_);
    }

    QByteArray randomBytes(qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(pick(256));
        return bytes;
    }

    void change(QByteArray &input) {
        const qsizetype at = pick(input.size() + 1);
        switch (pick(4)) {
        case 0:
            if (at < input.size())
                input[at] = char(pick(256));
            break;
        case 1:
            input.insert(at, char(pick(256)));
            break;
        case 2:
            input.remove(at, 1 + pick(4));
            break;
        default: {
            const QByteArray &other = seeds_.at(pick(seeds_.size()));
            const qsizetype from = pick(other.size());
            input.insert(at, other.mid(from, 1 + pick(32)));
        }
        }
    }

    const QList<QByteArray> &seeds_;
    std::mt19937 random_;
};

} // namespace

int main(int argc, char **argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::uint32_t seed = qEnvironmentVariableIsSet("FUZZ_SEED")
                                   ? std::uint32_t(qEnvironmentVariableIntValue("FUZZ_SEED"))
                                   : std::random_device{}();
    const QList<QByteArray> known = seeds();
    if (known.isEmpty()) {
        std::fprintf(stderr, "no seeds in %s\n", FUZZ_SEEDS);
        return 1;
    }
    std::printf("FUZZ_SEED=%u, %d s\n", unsigned(seed), seconds);
    std::fflush(stdout);
    for (const QByteArray &input : known)
        check(input);
    InputMaker maker(known, seed);
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    long inputs = known.size();
    for (; !deadline.hasExpired(); ++inputs)
        check(maker.next());
    std::printf("%ld inputs, all checks passed\n", inputs);
    return 0;
}
