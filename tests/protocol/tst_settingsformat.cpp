/*
 * Checks the settings files from their bytes up to the disk. The first tests parse bytes into
 * fields, turn fields into numbers, tell UTF-8 from GB18030 and locate each field's bytes; the
 * later ones write, append and rewrite real files in a temporary directory. Rewriting builds on
 * parsing, because the byte span of a field is what lets it be replaced while its surroundings
 * stay. The file tests also hold the writers to a common rule: a write that is refused leaves the
 * old contents as they were. Several tests change settings of the whole process, such as the umask
 * or the file size limit, and must restore them before their first check that can fail.
 */
#include "protocol/settingsformat.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kx;

// Makes the list usable as a test column and in QFETCH. The macro has to stand outside the
// namespaces.
Q_DECLARE_METATYPE(QList<SettingsField>)

namespace {
// The expected form of a field that stood in quotes; u() below builds the one for a field without
// quotes.
SettingsField t(const char *s)
{
    return SettingsField::textField(QString::fromUtf8(s));
}
SettingsField u(const char *s)
{
    return SettingsField{QString::fromUtf8(s), false};
}
// A file that cannot be opened gives "<missing>", so it is not mistaken for an empty one in a
// comparison.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class tst_SettingsFormat : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<SettingsField>>("fields");
        QTest::newRow("one line") << QByteArray("2,4,40,1\r\n") << QList{u("2"), u("4"), u("40"), u("1")};
        // A line end parts fields just as a comma does, so four lines and one line with four
        // values give the same list.
        QTest::newRow("four lines") << QByteArray("2\r\n4\r\n40\r\n1\r\n")
                                    << QList{u("2"), u("4"), u("40"), u("1")};
        QTest::newRow("no final line end") << QByteArray("3,0") << QList{u("3"), u("0")};
        QTest::newRow("LF only") << QByteArray("3\n0\n") << QList{u("3"), u("0")};
        QTest::newRow("blanks") << QByteArray("  5 ,  -7  \r\n") << QList{u("5"), u("-7")};
        // A comma inside quotes belongs to the text and does not part fields.
        QTest::newRow("quoted with comma") << QByteArray("\"a,b\",\"c\"\r\n") << QList{t("a,b"), t("c")};
        QTest::newRow("empty texts") << QByteArray("\"\",\"\"\r\n") << QList{t(""), t("")};
        // An empty line, or one of blanks only, gives no field at all. This differs from the empty
        // place between two commas below, which counts as an empty field and keeps the later
        // positions right.
        QTest::newRow("empty lines skipped")
            << QByteArray("2\r\n\r\n  \r\n\"x\"\r\n") << QList{u("2"), t("x")};
        // Without a closing quote the text runs to the end of the input.
        QTest::newRow("unterminated quote") << QByteArray("\"abc") << QList{t("abc")};
        // What stands between the closing quote and the next comma is dropped from the field's
        // text.
        QTest::newRow("junk after quote") << QByteArray("\"ab\"cd,1") << QList{t("ab"), u("1")};
        QTest::newRow("empty middle field") << QByteArray("1,,2") << QList{u("1"), u(""), u("2")};
        QTest::newRow("empty file") << QByteArray() << QList<SettingsField>{};
        QTest::newRow("utf8") << QByteArray("\"管理员\",\"x\"\r\n") << QList{t("管理员"), t("x")};
        // The literal is split because "\xBF1" would be read as one longer hex escape. The mark
        // itself must not end up in the first field, where it would spoil the number.
        QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF"
                                                "1,2")
                                  << QList{u("1"), u("2")};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<SettingsField>, fields);
        QCOMPARE(parseSettingsFields(bytes), fields);
    }

    void gb18030()
    {
        // GB18030 is not among the encodings built into QStringEncoder, so the check below shows
        // at once if this Qt cannot supply it.
        QStringEncoder gb("GB18030");
        QVERIFY(gb.isValid());
        const QByteArray bytes = gb.encode(QStringLiteral("\"操作员\",\"密码\"\r\n"));
        QCOMPARE(parseSettingsFields(bytes), (QList{t("操作员"), t("密码")}));
    }

    void int16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 99999 = refused
        QTest::newRow("zero") << "0" << 0;
        // The two ends of the 16-bit range are accepted; one step past either (32768, -32769) is
        // refused, not wrapped or clamped.
        QTest::newRow("negative") << "-32768" << -32768;
        QTest::newRow("max") << "32767" << 32767;
        QTest::newRow("over") << "32768" << 99999;
        QTest::newRow("text") << "abc" << 99999;
        QTest::newRow("fraction") << "2.5" << 99999;
        QTest::newRow("empty") << "" << 99999;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("blanks around") << " \t7 " << 7;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("below min") << "-32769" << 99999;
        QTest::newRow("many digits") << "123456789012345678901234567890" << 99999;
        QTest::newRow("sign alone") << "-" << 99999;
        QTest::newRow("two signs") << "--1" << 99999;
        // The length is passed because a plain C string would end at the NUL and leave a valid
        // "10". The number must be judged on the whole text, including what follows the NUL.
        QTest::newRow("NUL then letters") << QString::fromLatin1("10\0abc", 6) << 99999;
        // An octal escape takes no 9, so the literal is the three characters 2, NUL and 9.
        QTest::newRow("NUL between digits") << QString::fromLatin1("2\09", 3) << 99999;
        QTest::newRow("NUL blank digit") << QString::fromLatin1("1\0 0", 4) << 99999;
        QTest::newRow("trailing letter") << "12a" << 99999;
        QTest::newRow("hex") << "0x10" << 99999;
        QTest::newRow("inner blank") << "1 0" << 99999;
        // A vertical tab is not among the blanks that are trimmed, unlike the space and the tab
        // above.
        QTest::newRow("vertical tab") << "5\v" << 99999;
        // A full-width digit is a digit to Unicode, but only the ASCII ones form a number here.
        QTest::newRow("full-width digit") << QStringLiteral("１") << 99999;
    }
    void int16()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto v = fieldInt16(SettingsField{text, false});
        // The marker 99999 lies outside the 16-bit range, so a refusal cannot be confused with a
        // converted value.
        QCOMPARE(v ? int(*v) : 99999, expected);
    }

    // A number field of a file with a NUL in it: the reader keeps the NUL, the number refuses it.
    void nulInFile()
    {
        // The 13 bytes are counted by hand, since the literal holds a NUL. They make the four
        // fields 2, "1\0 0", 40 and 1; the damaged one does not disturb its neighbours.
        const QList<SettingsField> f = parseSettingsFields(QByteArray("2,1\0 0,40,1\r\n", 13));
        QCOMPARE(f.size(), 4);
        QCOMPARE(f[1].text, QString::fromLatin1("1\0 0", 4));
        QVERIFY(!fieldInt16(f[1]));
        QCOMPARE(fieldInt16(f[2]), std::optional<qint16>(40));
    }

    void encoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QStringList>("texts");
        QStringEncoder gb("GB18030");
        const QByteArray gbName = gb.encode(QStringLiteral("操作员"));
        const auto e = [](SettingsEncoding x) { return int(x); };
        // Pure ASCII reads the same in both encodings and is reported as UTF-8.
        QTest::newRow("ascii") << QByteArray("\"a\",1\r\n") << e(SettingsEncoding::Utf8)
                               << QStringList{"a", "1"};
        QTest::newRow("utf8") << QByteArray("\"张三\",\"x\"\r\n") << e(SettingsEncoding::Utf8)
                              << QStringList{"张三", "x"};
        QTest::newRow("gb18030") << "\"" + gbName + "\",\"x\"\r\n"
                                 << e(SettingsEncoding::Gb18030) << QStringList{"操作员", "x"};
        // Short GB18030 names that are valid UTF-8 as well (一 is D2 BB, Cyrillic һ in UTF-8): the
        // decoding that gives CJK and ASCII text wins.
        for (const QString &name :
             {QStringLiteral("一"), QStringLiteral("小石"), QStringLiteral("山水"), QStringLiteral("十女")})
            QTest::addRow("gb18030 that is utf8: %s", name.toUtf8().constData())
                << "\"" + QByteArray(gb.encode(name)) + "\",\"1\"\r\n"
                << e(SettingsEncoding::Gb18030) << QStringList{name, "1"};
        // CJK in UTF-8 stays UTF-8 where its bytes are CJK in GB18030 too (中文 is E4 B8 AD E6 96 87).
        QTest::newRow("utf8 that is gb18030 too")
            << QByteArray("\"中文\",\"1\"\r\n") << e(SettingsEncoding::Utf8) << QStringList{"中文", "1"};
        // One Latin-1 byte among UTF-8 records: the UTF-8 fields still read as UTF-8.
        QTest::newRow("latin-1 byte among utf8")
            << QByteArray("\"张三\",\"1\"\r\n\"jos\xE9\",\"2\"\r\n") << e(SettingsEncoding::Undecodable)
            << QStringList{"张三", "1", "josé", "2"};
        // 0xFF fits neither encoding. The field is still returned, read as Latin-1, and the result
        // is marked undecodable so that writers can refuse the file.
        QTest::newRow("byte of neither") << QByteArray("\"\xFF\",1") << e(SettingsEncoding::Undecodable)
                                         << QStringList{QString::fromLatin1("\xFF"), "1"};
    }
    void encoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QStringList, texts);
        const ParsedSettings parsed = parseSettingsBytes(bytes);
        QCOMPARE(int(parsed.encoding), encoding);
        QStringList got;
        for (const SettingsField &f : parsed.fields)
            got << f.text;
        QCOMPARE(got, texts);
    }

    void spans()
    {
        // The input has a byte order mark, blanks, junk after a quote, an empty line and an open
        // quote, each of which could shift an offset.
        const QByteArray bytes("\xEF\xBB\xBF  \"a,b\"x , 12  \r\n\r\n\"c");
        const ParsedSettings parsed = parseSettingsBytes(bytes);
        QCOMPARE(parsed.fields, (QList{t("a,b"), u("12"), t("c")}));
        // Spans are half-open offsets into the raw bytes, byte order mark included. The quoted
        // text begins at 5, after 3 + 2 bytes, and ends at 10 behind its closing quote; the x is
        // outside. The unclosed text ends at 24, the size of the input.
        QCOMPARE(parsed.spans, (QList<ByteSpan>{{5, 10}, {14, 16}, {22, 24}}));
    }

    // A rewrite changes the fields it is given and keeps every other byte, whatever the encoding.
    void rewriteKeepsOtherBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected"); // empty: refused, file unchanged
        QStringEncoder gb("GB18030");
        const QByteArray gbName = gb.encode(QStringLiteral("操作员"));
        QTest::newRow("utf8") << QByteArray("\"张三\" ,\"pw\"  \r\n \"李四\",\"x\"")
                              << QByteArray("\"张三\" ,\"NEW\"  \r\n \"李四\",\"x\"");
        QTest::newRow("junk after quote stays")
            << QByteArray("a,\"pw\"junk\r\n") << QByteArray("a,\"NEW\"junk\r\n");
        QTest::newRow("gb18030") << "\"" + gbName + "\",\"pw\"\n\"" + gbName + "\",\"y\"\n"
                                 << "\"" + gbName + "\",\"NEW\"\n\"" + gbName + "\",\"y\"\n";
        // The new value is a text field, so it is written with quotes even where the old one had
        // none.
        QTest::newRow("unquoted field") << QByteArray("a,pw\r\nb,c") << QByteArray("a,\"NEW\"\r\nb,c");
        // The stray byte is in another record than the field to change, yet the whole file is
        // refused.
        QTest::newRow("undecodable") << QByteArray("\"张三\",\"pw\"\r\n\"jos\xE9\",\"x\"\r\n")
                                     << QByteArray();
    }
    void rewriteKeepsOtherBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("login.set");
        QVERIFY(writeFileAtomically(path, bytes));
        // The rewrite works from this earlier read, whose spans say which bytes to replace, so the
        // file has to be read first.
        const SettingsFileRead read = readSettingsFile(path);
        QVERIFY(read.opened);
        QString error;
        // Fields are numbered from 0 through the whole file, so 1 is the second field of the first
        // line.
        const bool written = rewriteSettingsFields(path, read, {{1, t("NEW")}}, &error);
        QCOMPARE(written, !expected.isEmpty());
        QCOMPARE(fileBytes(path), expected.isEmpty() ? bytes : expected);
        if (!written)
            QVERIFY(error.contains(QStringLiteral("不予改写")));
    }

    // An append writes its records in the file's own encoding and keeps the bytes already there.
    void appendInFileEncoding_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("appended");
        QStringEncoder gb("GB18030");
        QTest::newRow("missing file") << QByteArray() << true;
        QTest::newRow("utf8") << QByteArray("\"李四\",\"\"\r\n") << true;
        QTest::newRow("gb18030") << "\"" + QByteArray(gb.encode(QStringLiteral("操作员"))) + "\",\"\"\r\n"
                                 << true;
        // The new record must start on its own line. Joined to the closing quote before it, its
        // first text would be dropped as junk after a quote.
        QTest::newRow("gb18030, no final line end")
            << "\"" + QByteArray(gb.encode(QStringLiteral("操作员"))) + "\",\"\"" << true;
        // The append has to end the open text first, or the new record would be read as part of
        // "b".
        QTest::newRow("last text without closing quote") << QByteArray("\"a\",\"b") << true;
        QTest::newRow("undecodable") << QByteArray("\"jos\xE9\",\"\"\r\n\"李四\",\"\"\r\n") << false;
    }
    void appendInFileEncoding()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, appended);
        QTemporaryDir dir;
        const QString path = dir.filePath("startlogin.set");
        // For the row without contents no file is made, so the append itself has to create it.
        if (!before.isEmpty())
            QVERIFY(writeFileAtomically(path, before));
        const QList<SettingsField> old = parseSettingsFields(before);
        QCOMPARE(appendSettingsRecords(path, {{t("张三"), t("")}}), appended);
        const QByteArray after = fileBytes(path);
        // Holds for the refused row too: existing bytes stay at the front and unchanged, whether
        // or not records are added behind them.
        QVERIFY(after.startsWith(before));
        if (!appended) {
            QCOMPARE(after, before);
            return;
        }
        const ParsedSettings parsed = parseSettingsBytes(after);
        QCOMPARE(parsed.encoding, settingsEncoding(before));
        const QList<SettingsField> added{t("张三"), t("")};
        // Parsing the file again proves more than comparing bytes: the old fields must read as
        // before and the new ones must follow as separate fields.
        QCOMPARE(parsed.fields, old + added);
    }

    void boundedRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        const auto st = [](BoundedRead::Status x) { return int(x); };
        QTest::newRow("missing") << "missing" << st(BoundedRead::Status::Missing);
        QTest::newRow("empty") << "empty" << st(BoundedRead::Status::Ok);
        // The limit itself is still accepted; only the byte beyond it makes the file too large.
        QTest::newRow("exactly 1 MiB") << "1MiB" << st(BoundedRead::Status::Ok);
        QTest::newRow("1 MiB and a byte") << "1MiB+1" << st(BoundedRead::Status::TooLarge);
        QTest::newRow("link to a file") << "link" << st(BoundedRead::Status::Link);
        QTest::newRow("link to nothing") << "dangling" << st(BoundedRead::Status::Link);
        QTest::newRow("directory") << "dir" << st(BoundedRead::Status::Unreadable);
        // Opening a fifo for reading normally blocks until a writer appears, and none does here,
        // so the reader must refuse it without waiting.
        QTest::newRow("fifo") << "fifo" << st(BoundedRead::Status::Unreadable);
        // The device never reaches an end. It is refused as unreadable, not reported as too large.
        QTest::newRow("endless device") << "/dev/zero" << st(BoundedRead::Status::Unreadable);
    }
    void boundedRead()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString other = dir.filePath("other.txt");
        QVERIFY(writeFileAtomically(other, "1,2\r\n"));
        QString path = dir.filePath("ModSet.set");
        QByteArray content;
        if (kind == "empty")
            QVERIFY(writeFileAtomically(path, content));
        else if (kind.startsWith("1MiB"))
            QVERIFY(writeFileAtomically(
                path, content = QByteArray(kSettingsFileMaxBytes + (kind.endsWith("+1") ? 1 : 0), ' ')));
        else if (kind == "link")
            QVERIFY(QFile::link(other, path));
        else if (kind == "dangling")
            QVERIFY(QFile::link(dir.filePath("nowhere"), path));
        else if (kind == "dir")
            QVERIFY(QDir(dir.path()).mkdir("ModSet.set"));
        else if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind.startsWith('/'))
            path = kind;
        const BoundedRead read = readBoundedFile(path);
        QCOMPARE(int(read.status), status);
        // A missing file is no error to report, since it has its own status; the other failures
        // come with a text.
        QCOMPARE(read.error.isEmpty(),
                 read.status == BoundedRead::Status::Ok || read.status == BoundedRead::Status::Missing);
        // Bytes are handed out only with status Ok. A file that is too large gives none, not a
        // cut-off beginning.
        if (read.status == BoundedRead::Status::Ok)
            QCOMPARE(read.bytes, content);
        else
            QVERIFY(read.bytes.isEmpty());
        // The operator's own files may be links.
        if (kind == "link")
            QCOMPARE(readBoundedFile(path, kSettingsFileMaxBytes, LinkPolicy::Follow).bytes,
                     QByteArray("1,2\r\n"));
    }

    // No settings write goes through a link: it would land in the file the link points to.
    void noWriteThroughLink_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("writeSettingsFile") << "file";
        QTest::newRow("writeSettingsBytes") << "bytes";
        QTest::newRow("appendSettingsRecords") << "append";
        QTest::newRow("rewriteSettingsFields") << "rewrite";
    }
    void noWriteThroughLink()
    {
        QFETCH(QString, writer);
        QTemporaryDir dir;
        const QString other = dir.filePath("other.conf");
        QVERIFY(writeFileAtomically(other, "\"keep\",\"me\"\r\n"));
        const QString path = dir.filePath("login.set");
        QVERIFY(QFile::link(other, path));
        // Filled in by hand because a real read would already refuse the link. The spans fit the
        // bytes, {0, 3} being "a" with its quotes and {4, 7} being "b", so the rewrite has no
        // other reason to fail.
        SettingsFileRead read;
        read.opened = true; // as if read before the link was put there
        read.bytes = "\"a\",\"b\"\r\n";
        read.fields = {t("a"), t("b")};
        read.spans = {{0, 3}, {4, 7}};
        QString error;
        // Starts as true, so the check below fails unless the chosen writer really reports a
        // refusal.
        bool written = true;
        if (writer == "file")
            written = writeSettingsFile(path, {{t("x")}}, &error);
        else if (writer == "bytes")
            written = writeSettingsBytes(path, "1,1,40,1\r\n", &error);
        else if (writer == "append")
            written = appendSettingsRecords(path, {{t("x")}}, &error);
        else
            written = rewriteSettingsFields(path, read, {{1, t("x")}}, &error);
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("符号链接")), qPrintable(error));
        QCOMPARE(fileBytes(other), QByteArray("\"keep\",\"me\"\r\n"));
        // The link must also still be a link: replacing it by a regular file would spare the
        // target but is no refusal.
        QVERIFY(QFileInfo(path).isSymLink());
    }

    void newFileAccess_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("mode");
        // With a umask of 022 a new file of mode 0666 would end as 0644, the default row; the
        // owner-only mode of 0600 is not affected by that mask.
        QTest::newRow("new, owner only") << false << int(NewFileAccess::OwnerOnly) << 0600;
        QTest::newRow("new, default") << false << int(NewFileAccess::Default) << 0644;
        QTest::newRow("existing keeps its mode") << true << int(NewFileAccess::OwnerOnly) << 0644;
    }
    void newFileAccess()
    {
        QFETCH(bool, existed);
        QFETCH(int, access);
        QFETCH(int, mode);
        // The umask belongs to the whole process. It is fixed here to make the modes predictable
        // and put back before the result is checked, because a failing check returns at once.
        const mode_t oldMask = umask(022);
        QTemporaryDir dir;
        const QString path = dir.filePath("startlogin.set");
        if (existed) {
            QVERIFY(writeFileAtomically(path, "\"\",\"\"\r\n"));
            // The old mode is set explicitly to 0644, so that the row can show an owner-only
            // append leaving it alone.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
        }
        const bool ok = appendSettingsRecords(path, {{t("a"), t("")}}, nullptr, NewFileAccess(access));
        umask(oldMask);
        QVERIFY(ok);
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits, leaving the permissions.
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    void writeAndReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("login.set");
        const QList<SettingsRecord> records{{t("admin"), t("p,w")}, {SettingsField::number(-3), t("")}};
        QVERIFY(writeSettingsFile(path, records));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Texts are quoted and numbers are not, records end in CR LF, and the comma in "p,w" is
        // kept by its quotes.
        QCOMPARE(f.readAll(), QByteArray("\"admin\",\"p,w\"\r\n-3,\"\"\r\n"));
        f.close();
        QCOMPARE(readSettingsFile(path).fields, (QList{t("admin"), t("p,w"), u("-3"), t("")}));

        QVERIFY(appendSettingsRecords(path, {{t("b"), t("c")}}));
        // Four fields were there and the appended record adds two.
        QCOMPARE(readSettingsFile(path).fields.size(), 6);
    }

    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ModSet.set");
        QVERIFY(writeFileAtomically(path, "1,1,40,1\r\n"));
        // A directory where the file's temporary sibling should go makes the write fail.
        QVERIFY(!writeFileAtomically(dir.filePath("missing/ModSet.set"), "x"));
        QString error;
        // The target is the directory itself, which a file cannot replace; this time the error
        // text is asked for as well.
        QVERIFY(!writeFileAtomically(dir.path(), "x", &error));
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1,1,40,1\r\n"));
    }

    // The bytes are refused only when the buffered write reaches the disk, as on a full disk.
    // A file size limit does that for root too, once SIGXFSZ is ignored.
    void refusedBytesKeepOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ModSet.set");
        QVERIFY(writeFileAtomically(path, "1,1,40,1\r\n"));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Four bytes are too few for the 10 bytes of the new contents. Only the soft limit is
        // lowered, so it can be raised again without special rights.
        small.rlim_cur = 4;
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an ordinary
        // error that the writer can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = writeFileAtomically(path, "5,4,40,3\r\n", &error);
        // The limit also applies to other files the process writes, such as a test log, so it is
        // lifted before the checks, and while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1,1,40,1\r\n"));
        // The failed write must not leave its temporary file beside the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ModSet.set"});
    }
};

QTEST_APPLESS_MAIN(tst_SettingsFormat)
#include "tst_settingsformat.moc"
