#include "core/Cp1252.h"
#include "core/Format.h"
#include "core/General.h"

#include <QDate>
#include <QTest>

using namespace lark;

class TestRoutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void daysInMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::newRow("Feb 2008") << 2 << 2008 << 29;
        QTest::newRow("Feb 2007") << 2 << 2007 << 28;
        QTest::newRow("Feb 2000") << 2 << 2000 << 29;
        QTest::newRow("Feb 2100 is not leap") << 2 << 2100 << 28;
        QTest::newRow("Feb 1900 is not leap") << 2 << 1900 << 28;
        QTest::newRow("Jan") << 1 << 2026 << 31;
        QTest::newRow("Apr") << 4 << 2026 << 30;
        QTest::newRow("Dec") << 12 << 2026 << 31;
        QTest::newRow("month 0") << 0 << 2026 << 0;
        QTest::newRow("month 13") << 13 << 2026 << 0;
    }
    void daysInMonth()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, days);
        QCOMPARE(DaysInMonth(month, year), days);
    }

    // From 1901 to 2099 the simple every-fourth-year rule and the calendar agree.
    void daysInMonthAgreesWithSimpleRuleInItsRange()
    {
        const QString table = QStringLiteral("31#28#31#30#31#30#31#31#30#31#30#31");
        for (int y = 1901; y <= 2099; ++y)
            for (int mo = 1; mo <= 12; ++mo) {
                int simple = (mo == 2 && y % 4 == 0) ? 29 : TokenAt(table, QStringLiteral("#"), mo).toInt();
                QCOMPARE(DaysInMonth(mo, y), simple);
                QCOMPARE(DaysInMonth(mo, y), QDate(y, mo, 1).daysInMonth());
            }
    }

    void tokenAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("token");
        QTest::newRow("middle") << "a#b#c" << "#" << 2 << "b";
        QTest::newRow("last") << "a#b#c" << "#" << 3 << "c";
        QTest::newRow("beyond") << "a#b" << "#" << 3 << "";
        QTest::newRow("no separator") << "abc" << "#" << 1 << "abc";
        QTest::newRow("zero") << "a#b" << "#" << 0 << "";
        QTest::newRow("negative") << "a#b" << "#" << -1 << "";
        QTest::newRow("empty token") << "a##c" << "#" << 2 << "";
        QTest::newRow("trailing separator") << "a#" << "#" << 2 << "";
        QTest::newRow("long separator") << "x::y::z" << "::" << 3 << "z";
        QTest::newRow("empty text") << "" << "#" << 1 << "";
    }
    void tokenAt()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(int, n);
        QFETCH(QString, token);
        QCOMPARE(TokenAt(text, sep, n), token);
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("result");
        QTest::newRow("each") << "a-b-c" << "-" << "+" << "a+b+c";
        QTest::newRow("not rescanned") << "aa" << "a" << "aa" << "aaaa";
        QTest::newRow("overlap left to right") << "aaa" << "aa" << "b" << "ba";
        QTest::newRow("none") << "abc" << "x" << "y" << "abc";
        QTest::newRow("empty find") << "abc" << "" << "y" << "abc";
        QTest::newRow("remove") << "O'Brien's" << "'" << "" << "OBriens";
        QTest::newRow("case matters") << "Abc" << "a" << "x" << "Abc";
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(QString, result);
        QCOMPARE(ReplaceAll(text, find, with), result);
    }

    void padText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pad");
        QTest::addColumn<int>("len");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("result");
        QTest::newRow("left zeros") << "7" << "0" << 3 << true << "007";
        QTest::newRow("too long kept") << "1234" << "0" << 3 << true << "1234";
        QTest::newRow("right spaces") << "ab" << " " << 4 << false << "ab  ";
        QTest::newRow("exact") << "abc" << "*" << 3 << false << "abc";
        QTest::newRow("empty") << "" << "0" << 2 << true << "00";
    }
    void padText()
    {
        QFETCH(QString, text);
        QFETCH(QString, pad);
        QFETCH(int, len);
        QFETCH(bool, left);
        QFETCH(QString, result);
        QCOMPARE(PadText(text, pad.at(0), len, left), result);
    }

    void amountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("words");
        QTest::newRow("1234.56 flag")
            << "1234.56" << true << "One Thousand Two Hundred Thirty Four# Maltese Liri and Fifty Six cents ONLY.";
        QTest::newRow("1234.56 plain") << "1234.56" << false << "One Thousand Two Hundred Thirty Four#";
        QTest::newRow("zero") << "0" << false << "Zero";
        QTest::newRow("zero flag") << "0" << true << "Zero";
        QTest::newRow("0.50 flag") << "0.50" << true << " and Fifty cents ONLY.";
        QTest::newRow("fourteen") << "14" << false << "Forteen";
        QTest::newRow("nineteen") << "19" << false << "Ninteen";
        QTest::newRow("twenty") << "20" << false << "Twenty";
        QTest::newRow("21") << "21" << false << "Twenty One";
        QTest::newRow("ninety nine") << "99" << false << "Ninety Nine";
        QTest::newRow("hundred") << "100" << true << "One Hundred  Maltese Liri ONLY.";
        QTest::newRow("short with cents") << "12.05" << true << "Twelve Maltese Liri and Five cents ONLY.";
        // Only one "#" however long the text grows.
        QTest::newRow("longest")
            << "77777.77" << true
            << "Seventy Seven Thousand Seven Hundred #Seventy Seven Maltese Liri and Seventy Seven cents ONLY.";
        QTest::newRow("hundred thousands")
            << "123456" << false << "One Hundred Twenty Three Thousand Four Hundred #Fifty Six";
        QTest::newRow("cents rounded") << "1.005" << true << "One Maltese Liri and One cents ONLY.";
        QTest::newRow("negative") << "-1" << true << "";
        QTest::newRow("a million is out of range") << "1000000" << true << "";
    }
    void amountInWords()
    {
        QFETCH(QString, amount);
        QFETCH(bool, flag);
        QFETCH(QString, words);
        const QString got = AmountInWords(*Money::parse(amount), flag);
        QCOMPARE(got, words);
        QVERIFY(got.count(u'#') <= 1);
    }

    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("password") << "Secret123";
        QTest::newRow("empty") << "";
        QTest::newRow("printable ascii") << QString::fromLatin1(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCZ[\\]^_`az{|}~");
        QTest::newRow("maltese") << QStringLiteral("ħażin ċavetta");
        QTest::newRow("long") << QString(300, u'x');
    }
    void scrambleRoundTrip()
    {
        QFETCH(QString, text);
        const QString s = ScrambleText(text);
        QCOMPARE(s.size(), text.size());
        if (!text.isEmpty())
            QVERIFY(s != text);
        QCOMPARE(UnscrambleText(s), text);
    }

    void scrambleShiftsByPosition()
    {
        // Equal characters scramble differently by position, so the text does
        // not show its repeats.
        const QString s = ScrambleText(QStringLiteral("aaa"));
        QCOMPARE(s[1].unicode() - s[0].unicode(), 1);
        QCOMPARE(s[2].unicode() - s[1].unicode(), 1);
    }

    void cp1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Abc 123" << QByteArray("Abc 123");
        QTest::newRow("euro") << QStringLiteral("€5") << QByteArray("\x80" "5");
        QTest::newRow("latin1") << QStringLiteral("é£") << QByteArray("\xE9\xA3");
        QTest::newRow("high specials") << QStringLiteral("‘’“”–—…Š") << QByteArray("\x91\x92\x93\x94\x96\x97\x85\x8A");
        QTest::newRow("maltese folds") << QStringLiteral("Ħaż-Żebbuġ ċ") << QByteArray("Haz-Zebbug c");
        QTest::newRow("polish") << QStringLiteral("Łódź") << QByteArray("L\xF3" "dz");
        QTest::newRow("no base letter") << QStringLiteral("a中b") << QByteArray("a?b");
        QTest::newRow("emoji is one ?") << QStringLiteral("x😀y") << QByteArray("x?y");
    }
    void cp1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1252::encode(text), bytes);
    }

    void cp1252DecodeEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = Cp1252::decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0x9F), QChar(0x0178));
        // Every defined character goes back to its byte.
        QByteArray back = Cp1252::encode(text);
        for (int b = 0; b < 256; ++b) {
            const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
            if (!undefined)
                QCOMPARE(int(uchar(back[b])), b);
        }
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("full") << "05/01/2026" << QDate(2026, 1, 5);
        QTest::newRow("short") << "5/1/2026" << QDate(2026, 1, 5);
        QTest::newRow("leap day") << "29/02/2008" << QDate(2008, 2, 29);
        QTest::newRow("no leap day") << "29/02/2100" << QDate();
        QTest::newRow("month 13") << "01/13/2026" << QDate();
        QTest::newRow("two digit year") << "01/01/26" << QDate();
        QTest::newRow("text") << "yesterday" << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        auto parsed = Format::parseDate(text);
        QCOMPARE(parsed.has_value(), date.isValid());
        if (date.isValid()) {
            QCOMPARE(*parsed, date);
            QCOMPARE(Format::parseDate(Format::date(date)), parsed);
        }
        QCOMPARE(Format::date(QDate(2026, 1, 5)), QStringLiteral("05/01/2026"));
        QCOMPARE(Format::date(QDate()), QString());
    }
};

QTEST_APPLESS_MAIN(TestRoutines)
#include "tst_routines.moc"
