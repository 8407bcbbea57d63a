#pragma once
// The store of calibration records: every check and calibration of a unit with
// a tag, its certificate number, due date, largest errors and the whole record.
// SQLite in a file (by default records.sqlite in the user's data folder, with
// nothing to set up) or a PostgreSQL database that several benches share, through
// Qt SQL; one schema and one code path for both, created on first use.
//
// Certificate numbers come from the store: "MRT-2026-000123", the year of issue
// and the run's row, which the database hands out once even while two benches
// write at once. A run reserves its number before anything is sent to the unit
// and keeps its record there when it ends; a run that ends in another year than
// it began is issued with the year of its end, the issue date it prints.
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// A run as the store keeps it.
struct TStoredRun {
    qint64 Id = 0;
    QString Number, UnitTag, Customer, Status;
    QDate Issued, NextDue;
    int IntervalDays = 0; // 0: none
    // The largest error (of the input's and the output's, in % of their spans,
    // with its sign) as found and as left; none where nothing was checked.
    std::optional<double> AsFound, AsLeft;
    QString
        Record; // the record's JSON text; empty for a number reserved by a run that never reached its unit
    // From the record: its verdict, and what the run wrote to the unit.
    QString Verdict;
    QStringList Written;
};

// The largest errors of a run from its record. As left is the as-left check's;
// a check that wrote nothing left the unit as it found it.
struct TRunErrors {
    std::optional<double> AsFound, AsLeft;
};
TRunErrors LargestErrors(const QJsonObject& record);

// The stored form of a run from its record, as the store keeps it when the run
// ends: under `number` as issued (IssuedNumber).
TStoredRun RunFromRecord(const QString& number, const QJsonObject& record);
// Sets what `run` takes from its record besides the columns of its row.
void TakeRecord(TStoredRun& run, const QJsonObject& record);

// The store's number of row `id` for a run issued on `issued`.
QString StoreNumber(const QDate& issued, qint64 id);
// A certificate number as a run issued on `issued` prints it: one of the store's
// own takes the year of `issued` (a run reserves its number before it begins);
// any other, and any without a date, stays as it is.
QString IssuedNumber(const QString& number, const QDate& issued);

// A figure of the store in % of span as JSON, to the 1e-4 % a record keeps it
// (a difference of two without its float noise); null where there is none.
QJsonValue JsonPercent(const std::optional<double>& value);

// Where the store is: `given` (--store), else MRT9DX_STORE, else `fallback`
// (empty: the default file).
QString StoreLocation(const QString& given, const QString& fallback);

// The runs of one unit, oldest first, as `history` shows them: issued,
// certificate, status, as_found, as_left and drift (this as-found minus the
// previous as-left), numbers in % of span, null where there is none.
QJsonArray HistoryJson(const QList<TStoredRun>& runs);

// The store's own form of a certificate number.
bool IsStoreNumber(const QString& number);

class TRecordStore {
public:
    // `location`: "postgresql://user[:password]@host[:port]/database" (a unix
    // socket's folder as ?host=/folder), or a SQLite file; empty: the default file.
    explicit TRecordStore(const QString& location);
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    // The default store: records.sqlite in the user's data folder.
    static QString DefaultLocation();
    // False in a build without Qt SQL (Windows, whose Qt is built without it):
    // it keeps no store.
    static bool Available();
    // The store as messages name it, without a password.
    QString Name() const { return Shown; }

    // Connects and creates the schema when it is not there yet; false with the
    // reason in one line. `reading`: for a command that only reads, a SQLite
    // file must be there already. A file the user may only read is read (SQLite
    // opens it so), as long as its schema is there.
    bool Open(QString* error, bool reading = false);
    // Reserves a certificate number for a run of `tag`: `number` when it is
    // given and not in the store yet, else the store's next one.
    std::optional<QString> Reserve(const QString& tag, const QString& customer, int intervalDays,
                                   const QString& number, QString* error);
    // Keeps the record of the run that reserved `number`, under the number as
    // issued (IssuedNumber); without a record (the run never reached its unit)
    // the number stays, marked void.
    bool Keep(const QString& number, const std::optional<QJsonObject>& record, QString* error);

    // Runs of `tag` (every unit when empty) issued from `since` to `until`
    // (either may be null), oldest first; void numbers only when `withVoid`.
    std::optional<QList<TStoredRun>> Runs(const QString& tag, QDate since, QDate until, bool withVoid,
                                          QString* error);
    // One run by its certificate number; nullopt with `error` empty when there is none.
    std::optional<TStoredRun> Run(const QString& number, QString* error);
    // Each unit's latest complete run with a next due date on or before `until`.
    std::optional<QList<TStoredRun>> Due(QDate until, QString* error);

private:
    bool Exec(const QString& sql, QString* error);
    bool KeepOnce(const QString& number, const std::optional<QJsonObject>& record, QString* error);
    // The runs a SELECT of RunColumns gives with these values bound.
    std::optional<QList<TStoredRun>> Select(const QString& sql, const QVariantList& values, QString* error);
    bool Begin(QString* error);
    // The schema version the store holds, when its table is there.
    std::optional<int> Version();
    bool CreateSchema(QString* error);
    QString Connection; // Qt SQL's name of this store's connection
    QString Location;   // as given, a password too
    QString Shown;
    bool Postgres = false;
};
