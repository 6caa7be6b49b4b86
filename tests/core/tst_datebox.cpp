// The date box: what it reads as a date, and what leaving it does (a
// "ddmmyyyy" shown as "dd/mm/yyyy"; a text that is no date refused with a
// message naming the field, the focus put back).
#include "core/Prompter.h"
#include "core/forms/DateBox.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

using namespace lark;

class TestDateBox : public QObject {
    Q_OBJECT
    ScriptedPrompter m_script;

private Q_SLOTS:
    void initTestCase() { setPrompter(&m_script); }
    void cleanupTestCase() { setPrompter(nullptr); }
    void init() { m_script.clear(); }

    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");  // null: not a date
        QTest::newRow("dd/mm/yyyy") << "05/03/2024" << QDate(2024, 3, 5);
        QTest::newRow("ddmmyyyy") << "05032024" << QDate(2024, 3, 5);
        QTest::newRow("one-digit day and month") << "5/3/2024" << QDate(2024, 3, 5);
        QTest::newRow("spaces around") << " 29022024 " << QDate(2024, 2, 29);
        QTest::newRow("29 February of a common year") << "29022023" << QDate();
        QTest::newRow("month 13") << "01132024" << QDate();
        QTest::newRow("seven digits") << "5032024" << QDate();
        QTest::newRow("two-digit year") << "05/03/24" << QDate();
        QTest::newRow("year first") << "2024-03-05" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(DateBox::parse(text).value_or(QDate()), date);
        DateBox box(QStringLiteral("dteTest"));
        box.setText(text);
        QCOMPARE(box.date(), date);
        QCOMPARE(box.isValidText(), date.isValid() || text.trimmed().isEmpty());
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");    // the box's text once left
        QTest::addColumn<QString>("message");  // empty: none
        QTest::newRow("packed date") << "05032024" << "05/03/2024" << "";
        QTest::newRow("slashed date") << "5/3/2024" << "05/03/2024" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("no such day") << "31022024" << "31022024"
                                     << "Pay Date: \"31022024\" is not a date. Type the date as dd/mm/yyyy or "
                                        "ddmmyyyy, or pick it from the calendar.";
        QTest::newRow("words") << "tomorrow" << "tomorrow"
                               << "Pay Date: \"tomorrow\" is not a date. Type the date as dd/mm/yyyy or "
                                  "ddmmyyyy, or pick it from the calendar.";
    }
    void leaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QWidget w;
        auto* form = new QFormLayout(&w);
        auto* box = new DateBox(QStringLiteral("edtPayDate"), &w);
        auto* next = new QLineEdit(&w);
        form->addRow(QStringLiteral("&Pay Date:"), box);  // the caption comes from the row's label
        form->addRow(QStringLiteral("Next"), next);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        box->setFocus();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);
        QTRY_VERIFY(!message.isEmpty() || next->hasFocus());
        QTest::qWait(20);  // the check runs once the focus has moved
        QCOMPARE(box->text(), shown);
        QCOMPARE(m_script.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(box->hasFocus(), !message.isEmpty());
    }

    void checkFilledRefusesAnEmptyBox()
    {
        DateBox box(QStringLiteral("dteFrom"));
        box.setCaption(QStringLiteral("Date From"));
        QVERIFY(!box.checkFilled());
        QCOMPARE(m_script.texts(), QStringList{"Date From: a date is needed. Type the date as dd/mm/yyyy or ddmmyyyy, "
                                               "or pick it from the calendar."});
        box.setText(QStringLiteral("01012025"));
        QVERIFY(box.checkFilled());
        QCOMPARE(box.text(), QStringLiteral("01/01/2025"));
    }

    void theCalendarWritesThePickedDay()
    {
        DateBox box(QStringLiteral("dteFrom"));
        int edits = 0;
        connect(&box, &QLineEdit::textEdited, &box, [&] { ++edits; });
        box.pick(QDate(2026, 12, 13));
        QCOMPARE(box.text(), QStringLiteral("13/12/2026"));
        QCOMPARE(edits, 1);
        box.setReadOnly(true);
        box.pick(QDate(2026, 1, 1));
        QCOMPARE(box.text(), QStringLiteral("13/12/2026"));
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
