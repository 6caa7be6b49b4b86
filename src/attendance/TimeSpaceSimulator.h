#pragma once
// The stand-in for the attendance product: its database is a LARK database
// of kind TimeSpace (SQLite or PostgreSQL) holding the product's tables and
// the simulator's own (sim_accounts, sim_calls, sim_absences). It names
// itself "Time & Space simulator" wherever the client is shown, refuses a
// log-on with wrong credentials, refuses calls made before a log-on, and
// computes attendance from the absences recorded in it.

#include "attendance/TimeSpaceClient.h"

#include <optional>

namespace lark::attendance {

class TimeSpaceSimulator : public TimeSpaceClient {
public:
    static constexpr const char* kName = "Time & Space simulator";

    explicit TimeSpaceSimulator(db::ConnectionSpec location);
    ~TimeSpaceSimulator() override;

    // A new product database with one application account and the leave
    // categories (ANL, SCK, HSK, LVS, LST, LVM, LVB, LVI, LVO, PRL, with the
    // ids 1 to 10, and WRK 20 for worked time).
    static void createDatabase(const db::ConnectionSpec& location, const QString& appUser,
                               const QString& appPassword);

    QString backendName() const override { return QString::fromUtf8(kName); }
    void logOn(const QString& user, const QString& password) override;
    bool connected() const override { return m_connected; }
    void addEmployee(const QVariantList& arguments) override;
    void updateEmployee(const QVariantList& arguments) override;
    void computeAttendance(int userNo, const QDate& from, const QDate& to) override;
    std::vector<CategoryTotal> categoryTotals() const override { return m_totals; }
    db::Database& database() override;
    void closeDatabase() override;

    // What the product's own users do, for the demonstration and tests.
    // Records `minutes` of category `code` (a Category.short_name) for the
    // product employee `userNo` at `at`, and the matching leave transaction
    // in LRK_Lvetrans (trCateg "GRP_Leave", trAction "ADD"); returns its
    // trEvTransId. A category that is not leave (WRK) writes its
    // transaction with trCateg "GRP_Work".
    int recordAbsence(int userNo, const QDateTime& at, const QString& code, int minutes);
    // Records the deletion of an earlier absence (trAction "DEL").
    void recordDeletion(int userNo, const QDateTime& at, int eventId);

    // The calls received, oldest first: "ADD" or "UPD" with the arguments
    // as handed over.
    struct Call {
        QString kind;
        QVariantList arguments;
    };
    std::vector<Call> calls();

private:
    void requireLogOn(const char* what) const;
    void storeCall(const QString& kind, const QVariantList& arguments);

    db::ConnectionSpec m_location;
    std::unique_ptr<db::Database> m_db;
    bool m_connected = false;
    std::vector<CategoryTotal> m_totals;
};

}  // namespace lark::attendance
