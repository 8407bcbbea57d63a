// check and calibrate end to end against the in-process simulator on a manual
// clock, with a rig that plays the calibrator and the meter: a unit with a
// sensor or DAC error fails as found, is corrected, and passes as left.
#include "../../cli/Bench.h"
#include "../../cli/Calibration.h"
#include "../../cli/CliRun.h"
#include "../../cli/RecordStore.h"
#include "../../cli/Tolerance.h"
#include "../../link/Clock.h"
#include "../../link/Commands.h"
#include "../../sim/Transmitter.h"
#include "../support/ManualClock.h"
#include "../support/MemoryTransport.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {
struct TRig {
    TManualClock Clock;
    std::unique_ptr<TTransmitter> Sim;
    std::function<void(TTransmitter&)> Setup;
    QStringList Out, Err;
    QTemporaryDir StoreDir; // the store of records when the line names none
    QByteArray Applied;     // the --applied file
    // The --bench file: a calibrator of 0.2 °C and a meter of 2 mV, due in a year.
    QByteArray Bench = QStringLiteral(R"({"organisation": "Lab", "location": "Bench 1", "references": [
        {"role": "input_calibrator", "identification": "C1", "certificate": "K1", "due": "%1",
         "uncertainty": 0.2, "uncertainty_unit": "°C"},
        {"role": "output_meter", "identification": "M1", "certificate": "K2", "due": "%1",
         "uncertainty": 2, "uncertainty_unit": "mV"}]})")
                           .arg(QDate::currentDate().addYears(1).toString(Qt::ISODate))
                           .toUtf8();
    int SetDacs = 0;
    QString StopAt; // Ctrl+C once a line with this text is printed
    bool StopNow = false;
    int Stops = 1;    // Ctrl+C pressed this many times
    QString SilentAt; // the unit drops the next request once a line with this text is printed
    QString PullAt;   // the port fails once a line with this text is printed
    bool PullNow = false;
    int LateMs = 0;       // the calibrator applies each value this long after it is named
    bool Slip = false;    // the first meter reading is typed with its decimal point lost
    bool Decline = false; // the technician answers every question with n
    QList<QPair<qint64, std::function<void()>>> Due;
    TMemoryTransport* Pipe = nullptr;

    TCliRun Run{&Clock, [this](const QString&, QObject* parent) {
                    Sim = std::make_unique<TTransmitter>(&Clock);
                    if (Setup) Setup(*Sim);
                    auto* pipe = Pipe = new TMemoryTransport(&Clock, parent);
                    pipe->OnHostWrite = [this](const QByteArray& bytes) {
                        if (bytes.startsWith(QByteArray("\x02\x10\xEF", 3))) ++SetDacs;
                        Sim->Receive(bytes);
                    };
                    pipe->PollPeer = [this] { return Sim->Transmit(); };
                    return pipe;
                }};

    // The calibrator follows each "apply" line; the technician presses Enter,
    // reads the meter and says yes.
    void Printed(const QString& text, QStringList& into) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            into << line;
            if (!StopAt.isEmpty() && line.contains(StopAt)) StopNow = true;
            if (!PullAt.isEmpty() && line.contains(PullAt)) PullNow = true;
            if (!SilentAt.isEmpty() && line.contains(SilentAt) && Sim) {
                Sim->Faults.Silent = Sim->Faults.Once = true;
                SilentAt.clear();
            }
            static const QRegularExpression apply(QStringLiteral("apply (-?[0-9.]+) (°C|µV)"));
            const QRegularExpressionMatch m = apply.match(line);
            if (m.hasMatch() && Sim) {
                const double value = m.captured(1).toDouble();
                const bool eng = m.captured(2) == QStringLiteral("°C");
                Due << qMakePair(Clock.NowMs() + LateMs, std::function<void()>([this, value, eng] {
                                     eng ? Sim->ApplySignal(value) : Sim->ApplyRawSignal(value);
                                 }));
            }
        }
    }
    void Answer(std::function<void(std::optional<QString>)> then) {
        if (StopNow) return; // the technician presses Ctrl+C instead
        const QString last = Out.value(Out.size() - 1);
        if (last.contains(QLatin1String("meter reading")))
            return then(std::exchange(Slip, false) ? QStringLiteral("99650000")
                                                   : QString::number(Sim->MeterReading(), 'f', 4));
        if (last.endsWith(QLatin1String("[y/N]")))
            return then(Decline ? QStringLiteral("n") : QStringLiteral("y"));
        then(QString());
    }

    // The command line without its events: "|stop=TEXT", "|stop twice=TEXT", "|silent=TEXT",
    // "|pull=TEXT", "|late=MS", "|slip", "|no".
    QString Events(const QString& args) {
        const QStringList parts = args.split(QLatin1Char('|'));
        for (const QString& e : parts.mid(1)) {
            const QString key = e.section(QLatin1Char('='), 0, 0), value = e.section(QLatin1Char('='), 1);
            if (key == QLatin1String("stop")) StopAt = value;
            if (key == QLatin1String("stop twice")) StopAt = value, Stops = 2;
            if (key == QLatin1String("silent")) SilentAt = value;
            if (key == QLatin1String("pull")) PullAt = value;
            if (key == QLatin1String("late")) LateMs = value.toInt();
            if (key == QLatin1String("slip")) Slip = true;
            if (key == QLatin1String("no")) Decline = true;
        }
        return parts.first();
    }

    int Go(const QStringList& args) {
        // With --json the dialogue comes on standard error.
        Run.Out = [this](const QString& text) { Printed(text, Out); };
        Run.Err = [this](const QString& text) { Printed(text, Err); };
        Run.ReadFile = [this](const QString& name, QString*) {
            return name.endsWith(QLatin1String("bench.json")) ? Bench : Applied;
        };
        Run.ReadLine = [this](std::function<void(std::optional<QString>)> then) { Answer(std::move(then)); };
        if (Run.StoreFallback.isEmpty())
            Run.StoreFallback = StoreDir.filePath(QStringLiteral("records.sqlite"));
        bool finished = false;
        QObject::connect(&Run, &TCliRun::Finished, &Run, [&finished] { finished = true; });
        if (!Run.Start(args)) return Run.Status();
        for (int ms = 0; ms < 300000 && !finished; ms += 10) {
            if (StopNow) {
                StopNow = false;
                for (int i = 0; i < Stops; ++i)
                    Run.Stop();
            }
            if (PullNow) {
                PullNow = false;
                Pipe->InjectFailure(QStringLiteral("The device was disconnected"));
            }
            for (auto it = Due.begin(); it != Due.end();)
                if (it->first <= Clock.NowMs()) {
                    it->second();
                    it = Due.erase(it);
                } else {
                    ++it;
                }
            Clock.Advance(10);
        }
        return finished ? Run.Status() : -1;
    }
};

// A thermocouple sensor reading 0.4 % high with 300 µV on top.
void SensorError(TTransmitter& sim) {
    sim.ApplySignal(20);
    sim.SensorOffset = 300;
    sim.SensorGain = 1.004;
}
// A DAC 1 V low: the zero code needs about 3050 codes (5 % of its span) more.
void DacError(TTransmitter& sim) {
    sim.ApplySignal(20);
    sim.DacOffset = -1.0;
    sim.DacGain = 1.002;
}
} // namespace

class TstCalibration : public QObject {
    Q_OBJECT
private slots:
    void steadyRule_data() {
        QTest::addColumn<QList<double>>("reads");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("steady");
        QTest::newRow("three alike") << QList<double>{586.0, 586.0, 586.0} << 1 << true;
        QTest::newRow("one display step apart") << QList<double>{586.0, 586.1, 586.05} << 1 << true;
        QTest::newRow("two steps apart") << QList<double>{586.0, 586.2, 586.1} << 1 << false;
        QTest::newRow("two reads are not enough") << QList<double>{586.0, 586.0} << 1 << false;
        QTest::newRow("settled after a jump") << QList<double>{20.0, 400.0, 586.0, 586.0, 586.1} << 1 << true;
        QTest::newRow("still creeping at the end")
            << QList<double>{586.0, 586.0, 586.0, 586.15} << 1 << false;
        QTest::newRow("ohms without decimals, one apart") << QList<double>{5000, 5001, 5000} << 0 << true;
        QTest::newRow("ohms without decimals, 1.5 apart") << QList<double>{5000, 5001.5, 5000} << 0 << false;
    }
    void steadyRule() {
        QFETCH(QList<double>, reads);
        QFETCH(int, decimals);
        QFETCH(bool, steady);
        QCOMPARE(IsSteady(reads, decimals), steady);
    }

    void trimCode_data() {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("slope"); // nominal, signal per code
        QTest::addColumn<int>("next");
        const double volt = 20.0 / 60000;
        QTest::newRow("first step on the nominal slope")
            << QList<int>{1000} << QList<double>{-11.0} << -10.0 << volt << 4000;
        QTest::newRow("secant of the last two")
            << QList<int>{1000, 4060} << QList<double>{-11.0201, -9.9978} << -10.0 << volt << 4053;
        QTest::newRow("one code read twice: nominal slope")
            << QList<int>{4000, 4000} << QList<double>{-10.010, -10.012} << -10.0 << volt << 4036;
        QTest::newRow("noise turns the secant round: nominal slope")
            << QList<int>{4000, 4001} << QList<double>{-10.003, -10.004} << -10.0 << volt << 4013;
        QTest::newRow("beyond the top: 65535")
            << QList<int>{65000} << QList<double>{9.0} << 10.0 << volt << 65535;
        QTest::newRow("below the bottom: 0") << QList<int>{100} << QList<double>{-9.0} << -10.0 << volt << 0;
        QTest::newRow("falling line of codes")
            << QList<int>{61000} << QList<double>{-9.5} << -10.0 << -volt << 62500;
    }
    void trimCode() {
        QFETCH(QList<int>, codes);
        QFETCH(QList<double>, readings);
        QFETCH(double, target);
        QFETCH(double, slope);
        QFETCH(int, next);
        QList<QPair<int, double>> steps;
        for (int i = 0; i < codes.size(); ++i)
            steps << qMakePair(codes[i], readings[i]);
        QCOMPARE(NextTrimCode(steps, target, slope), next);
    }

    // The simulated input settles on a new signal within about a second, its
    // noise below the display's last digit: the steady rule can be met, not at once.
    void simulatedInputSettles() {
        TManualClock clock;
        TTransmitter sim(&clock);
        sim.ApplySignal(20);
        clock.Advance(3000);
        sim.ApplySignal(586);
        clock.Advance(250);
        QVERIFY(std::fabs(sim.EngReading() - 586) > 10);
        clock.Advance(1750);
        for (int i = 0; i < 20; ++i, clock.Advance(100))
            QVERIFY2(std::fabs(sim.EngReading() - 586) < 0.05, qPrintable(QString::number(sim.EngReading())));
    }

    void endToEnd_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>(
            "fault"); // 0 none, 1 sensor error, 2 DAC error, 3 a reading that never settles,
        // 4 sensor error and cmdCalFull refused, 5 another range active (Pt100 3 wire)
        QTest::addColumn<QByteArray>("applied");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("found"); // the record's verdicts, "" when none
        QTest::addColumn<QString>("left");
        QTest::newRow("check: a good unit passes")
            << "check --points 0,50,100" << 0 << QByteArray() << 0 << "pass"
            << "";
        QTest::newRow("check: a sensor error fails as found")
            << "check --points 0,50,100" << 1 << QByteArray() << 4 << "fail"
            << "";
        QTest::newRow("check: a DAC error shows only on the meter")
            << "check --points 50 --meter" << 2 << QByteArray() << 4 << "fail"
            << "";
        QTest::newRow("check: a reading that never settles fails")
            << "check --points 50 --settle 2" << 3 << QByteArray() << 4 << "fail"
            << "";
        QTest::newRow("check --applied: the values really applied count")
            << "check --points 0,100 --applied f" << 0 << QByteArray("-200\n1372\n") << 0 << "pass"
            << "";
        QTest::newRow("as left after input: the sensor error corrected")
            << "check --points 0,50,100 --switch-mode --as-left-after input" << 1 << QByteArray() << 0
            << "fail"
            << "pass";
        QTest::newRow("as left after output: the DAC error trimmed out")
            << "check --points 0,50,100 --meter --switch-mode --as-left-after output" << 2 << QByteArray()
            << 0 << "fail"
            << "pass";
        QTest::newRow("calibrate input from --applied: the reading corrected")
            << "calibrate input --switch-mode --applied f" << 1 << QByteArray("0\n54886\n") << 0 << ""
            << "";
        QTest::newRow("calibrate in RUN mode without --switch-mode: refused, nothing written")
            << "calibrate input,output" << 1 << QByteArray() << 2 << ""
            << "";
        QTest::newRow("calibrate --applied with a zero point other than 0: nothing written")
            << "calibrate input --switch-mode --applied f" << 1 << QByteArray("5\n54886\n") << 2 << ""
            << "";
        QTest::newRow("calibrate --applied with a full scale above 1.5 times the range's: not written")
            << "calibrate input --switch-mode --yes --applied f" << 1 << QByteArray("0\n82330\n") << 2 << ""
            << "";
        QTest::newRow("another range active: refused before anything is written")
            << "calibrate input --switch-mode --yes" << 5 << QByteArray() << 2 << ""
            << "";
        QTest::newRow("two ports: one at a time") << "check -p COM2" << 0 << QByteArray() << 2 << ""
                                                  << "";
        QTest::newRow("calibrate output: no code within tolerance in 1 step, none stored")
            << "calibrate output --switch-mode --yes --max-steps 1" << 2 << QByteArray() << 4 << ""
            << "";
        QTest::newRow("calibrate input refused by the unit: status 1, back in RUN")
            << "calibrate input --switch-mode --yes" << 4 << QByteArray() << 1 << ""
            << "";
        QTest::newRow("Ctrl+C at the full-scale prompt: status 3, back in RUN, full scale not written")
            << "calibrate input --switch-mode|stop=input full scale" << 1 << QByteArray() << 3 << ""
            << "";
        // A verdict covers what was measured, and the record's is the last check's.
        QTest::newRow("check: a DAC error without --meter is not measured, and not judged")
            << "check --points 50" << 2 << QByteArray() << 0 << "pass"
            << "";
        QTest::newRow("as found pass, as left fail: the record fails")
            << "check --points 0,100 --switch-mode --yes --applied f --as-left-after input" << 0
            << QByteArray("-200\n1372\n0\n53788\n-200\n1372\n") << 4 << "pass"
            << "fail";
        QTest::newRow("a point exactly at the tolerance passes")
            << "check --points 50 --applied f" << 7 << QByteArray("500\n") << 0 << "pass"
            << "";
        QTest::newRow("a point at the tolerance fails under a guard band")
            << "check --points 50 --applied f --decision-rule guard-band" << 7 << QByteArray("500\n") << 4
            << "fail"
            << "";
        // The unit's singles as it holds them (100.3, not 100.30000305175781); 50 % met twice.
        QTest::newRow("a span of singles, up and down: the hysteresis at 50 %")
            << "check --points 50,100,50 --applied f" << 11 << QByteArray("500\n1000\n499.4\n") << 4 << "fail"
            << "";
        QTest::newRow("as found within --adjust-over: no adjustment")
            << "check --points 0,100 --switch-mode --yes --as-left-after input --adjust-over 1%" << 0
            << QByteArray() << 0 << "pass"
            << "pass";
        QTest::newRow("check --json: the record alone on standard output")
            << "check --points 0,100 --applied f --json" << 0 << QByteArray("-200\n1372\n") << 0 << "pass"
            << "";
        QTest::newRow("a point just above the tolerance fails")
            << "check --points 50 --applied f" << 8 << QByteArray("500\n") << 4 << "fail"
            << "";
        // The secant finds the code of a DAC far from its nominal slope in few steps.
        QTest::newRow("as left after output: a DAC gain of 1.2 trimmed out")
            << "check --points 0,100 --meter --switch-mode --yes --as-left-after output" << 6 << QByteArray()
            << 0 << "fail"
            << "pass";
        QTest::newRow("as left after output: a meter reading with its decimal point lost is asked again")
            << "check --points 0,100 --meter --switch-mode --yes --as-left-after output|slip" << 2
            << QByteArray() << 0 << "fail"
            << "pass";
        QTest::newRow("check --meter with the other output range active: the programmed one measured")
            << "check --points 0,100 --meter" << 10 << QByteArray() << 0 << "pass"
            << "";
        QTest::newRow("calibrate input, both writes declined: nothing was written")
            << "calibrate input --switch-mode|no" << 1 << QByteArray() << 0 << ""
            << "";
        QTest::newRow("0-20 mA with the zero out of reach: the full code not stored")
            << "calibrate output --switch-mode --yes" << 9 << QByteArray() << 4 << ""
            << "";
        // Applied values from a rig that is late: each point waits for its value.
        QTest::newRow("check --applied, a rig 0.8 s late: every point right")
            << "check --points 0,50,100 --applied f|late=800" << 0 << QByteArray("-200\n586\n1372\n") << 0
            << "pass"
            << "";
        QTest::newRow("calibrate input --applied, a rig 0.8 s late: written on the values applied")
            << "calibrate input --switch-mode --yes --applied f|late=800" << 1 << QByteArray("0\n54886\n")
            << 0 << ""
            << "";
        QTest::newRow("a full-scale value far from what the input reads: not written")
            << "calibrate input --switch-mode --yes --applied f" << 1 << QByteArray("0\n27443\n") << 2 << ""
            << "";
        QTest::newRow("--applied with more values than points: nothing sent")
            << "check --points 0,100 --applied f" << 0 << QByteArray("-200\n1372\n586\n") << 2 << ""
            << "";
    }

    // Tolerances as technicians write them; the error allowed at 1000 on a span
    // of 1572 in the quantity's unit, or -1 where the unit cannot take it.
    void toleranceForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("allowed");
        QTest::newRow("% of span") << "0.25%"
                                   << " °C" << 3.93;
        QTest::newRow("% of reading and of span") << "0.1%rdg+0.05%span"
                                                  << " °C" << 1.786;
        QTest::newRow("°C written C") << "0.5C"
                                      << " °C" << 0.5;
        QTest::newRow("µV in a mV range") << "2uV"
                                          << " mV" << 0.002;
        QTest::newRow("mA") << "0.01mA"
                            << "mA" << 0.01;
        QTest::newRow("mV on a V output") << "5mV"
                                          << "V" << 0.005;
        QTest::newRow("absolute and % of span") << "0.2C+0.1%"
                                                << " °C" << 1.772;
        QTest::newRow("°C on a mA output: not fitting") << "0.5C"
                                                        << "mA" << -1.0;
        QTest::newRow("empty: refused") << ""
                                        << " °C" << 0.0;
        QTest::newRow("a bare number: % of span") << "0.25"
                                                  << " °C" << 3.93;
        QTest::newRow("0 %: refused") << "0%"
                                      << " °C" << 0.0;
        QTest::newRow("above 100 %: refused") << "101%"
                                              << " °C" << 0.0;
        QTest::newRow("two units: refused") << "0.5C+2mA"
                                            << " °C" << 0.0;
        QTest::newRow("unknown unit: refused") << "1parsec"
                                               << " °C" << 0.0;
    }
    void toleranceForms() {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(double, allowed);
        QString error;
        const std::optional<TTolerance> t = ParseTolerance(text, &error);
        QCOMPARE(t.has_value(), allowed != 0);
        QCOMPARE(error.isEmpty(), allowed != 0);
        if (!t) return;
        QCOMPARE(t->Fits(unit), allowed > 0);
        if (allowed > 0)
            QVERIFY2(std::fabs(t->Allowed(1000, 1572, unit) - allowed) < 1e-9,
                     qPrintable(QString::number(t->Allowed(1000, 1572, unit))));
    }

    // The verdicts at the edges of the tolerance (3.93) with the uncertainty of a
    // 0.3 °C calibrator on a 0.1 °C display: U = 2 sqrt(0.15² + (0.1/(2√3))²) = 0.3055.
    void decisionRule_data() {
        QTest::addColumn<double>("error");
        QTest::addColumn<bool>("guardBand");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("clear of the band") << 3.62 << true << "pass" << true;
        QTest::newRow("inside by less than U, simple")
            << 3.63 << false << "pass (within uncertainty)" << true;
        QTest::newRow("inside by less than U, guard band")
            << -3.63 << true << "pass (within uncertainty)" << false;
        QTest::newRow("at the tolerance, simple") << 3.93 << false << "pass (within uncertainty)" << true;
        QTest::newRow("outside by less than U") << 3.94 << false << "fail (within uncertainty)" << false;
        QTest::newRow("outside by U") << 4.2355 << false << "fail (within uncertainty)" << false;
        QTest::newRow("outside by more than U") << 4.24 << false << "fail" << false;
        QTest::newRow("no number") << double(NAN) << false << "fail" << false;
    }
    void decisionRule() {
        QFETCH(double, error);
        QFETCH(bool, guardBand);
        QFETCH(QString, verdict);
        QFETCH(bool, accepted);
        const double u = ExpandedUncertainty(0.3, 0.1);
        QVERIFY2(std::fabs(u - 0.30551) < 1e-5, qPrintable(QString::number(u)));
        const TDecision d = Decide(error, 3.93, std::round(u * 1e4) / 1e4,
                                   guardBand ? TDecisionRule::GuardBand : TDecisionRule::Simple);
        QCOMPARE(d.Verdict, verdict);
        QCOMPARE(d.Accepted, accepted);
    }

    // A certificate is refused before any port is opened when it could not be
    // issued: a reference out of date or missing, no tag, a bench file with a fault.
    void benchRefusals_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("bench"); // %1: a date a year ahead
        QTest::addColumn<QString>("error");
        const QString ref =
            QStringLiteral(R"({"role": "%1", "identification": "R", "certificate": "K", "due": "%2",
            "uncertainty": 0.2, "uncertainty_unit": "°C"})");
        const QString good =
            QStringLiteral(R"({"organisation": "Lab", "location": "B", "references": [%1]})");
        QTest::newRow("input calibrator out of date")
            << "check" << good.arg(ref.arg("input_calibrator", "2001-02-03"))
            << "the input_calibrator R was due for calibration on 2001-02-03 (certificate K); nothing was "
               "sent";
        QTest::newRow("no meter for a measured output")
            << "check --meter" << good.arg(ref.arg("input_calibrator", "%1"))
            << "the bench file names no output_meter for a quantity that is measured";
        QTest::newRow("no calibrator for calibrate input")
            << "calibrate input" << good.arg(ref.arg("output_meter", "%1")) << "names no input_calibrator";
        QTest::newRow("no tag") << "check|no tag" << good.arg(ref.arg("input_calibrator", "%1"))
                                << "give --unit TAG";
        QTest::newRow("no bench") << "check|no bench" << good << "give --bench FILE";
        QTest::newRow("an unknown key, with its line and column")
            << "check" << QStringLiteral("{\"organisation\": \"Lab\",\n  \"colour\": 1}")
            << "line 2, column 13: colour is not a field of the bench file";
        QTest::newRow("an unknown key in a reference")
            << "check"
            << good.arg(QString(ref).replace("\"R\"", "\"R\", \"serial\": 5").arg("output_meter", "%1"))
            << "references[0].serial is not a field of the bench file";
        QTest::newRow("a fault in the second reference, at its own line")
            << "check"
            << good.arg(ref.arg("input_calibrator", "%1") + ",\n" + ref.arg("output_meter", "soon"))
            << "line 3, column 76: references[1].due must be a date";
        QTest::newRow("a key given twice, which JSON readers would quietly take the last of")
            << "check"
            << good.arg(QString(ref)
                            .replace("\"R\"", "\"R\", \"due\": \"2001-01-01\"")
                            .arg("input_calibrator", "%1"))
            << "line 1, column 150: references[0].due is given twice";
        QTest::newRow("a role of its own") << "check" << good.arg(ref.arg("thermometer", "%1"))
                                           << "role is input_calibrator or output_meter";
        QTest::newRow("a due date that is none")
            << "check" << good.arg(ref.arg("input_calibrator", "soon")) << "due must be a date";
        QTest::newRow("a store that cannot be reached")
            << "check --store /nonexistent/folder/records.sqlite"
            << good.arg(ref.arg("input_calibrator", "%1"))
            << "store /nonexistent/folder/records.sqlite cannot be reached: ";
        QTest::newRow("a PostgreSQL store with no server, named without its password")
            << "check --store postgresql://bench:secret@127.0.0.1:9/records"
            << good.arg(ref.arg("input_calibrator", "%1"))
            << "store postgresql://bench@127.0.0.1:9/records cannot be reached: ";
        QTest::newRow("a number in the store's own form")
            << "check --certificate-number MRT-2026-000001" << good.arg(ref.arg("input_calibrator", "%1"))
            << "MRT-2026-000001 has the form of the store's own numbers: leave it to the store; nothing was "
               "sent";
        QTest::newRow("a decision rule of its own")
            << "check"
            << QStringLiteral(
                   R"({"organisation": "L", "location": "B", "decision_rule": "lenient", "references": []})")
            << "decision_rule is simple or guard-band";
    }
    void benchRefusals() {
        QFETCH(QString, args);
        QFETCH(QString, bench);
        QFETCH(QString, error);
        QTemporaryDir dir;
        TRig rig;
        rig.Bench = bench.arg(QDate::currentDate().addYears(1).toString(Qt::ISODate)).toUtf8();
        QStringList line{"-p", "COM1"};
        line << args.section('|', 0, 0).split(' ') << "--certificate" << dir.filePath("c.html");
        if (!args.contains("no tag"))
            line << "--unit"
                 << "TT-1";
        if (!args.contains("no bench"))
            line << "--bench"
                 << "bench.json";
        QCOMPARE(rig.Go(line), 2);
        QVERIFY(!rig.Sim); // no port was opened
        QVERIFY2(rig.Err.join(' ').contains(error), qPrintable(rig.Err.join(' ')));
    }

    // Runs into one store take their certificate numbers from it, one after
    // another and each once; a number given that the store holds already is
    // refused before anything is sent. The store keeps each record as printed,
    // and history and due read them back.
    void storeNumbers() {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("records.sqlite"));
        const QString year = QString::number(QDateTime::currentDateTimeUtc().date().year());
        const QStringList lines{"--unit TT-1", "--unit TT-2 --certificate-number C-7", "--unit TT-1",
                                "--unit TT-2 --certificate-number C-7", "--unit TT-1 --interval 365"};
        const QStringList numbers{"MRT-Y-000001", "C-7", "MRT-Y-000003", "", "MRT-Y-000004"};
        {
            // A store given for a unit without a name would keep nothing.
            TRig rig;
            QCOMPARE(rig.Go({"-p", "COM1", "check", "--points", "0,100", "--store", store}), 2);
            QVERIFY(!rig.Sim && !QFile::exists(store));
        }
        QList<QJsonObject> records;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            TRig rig;
            const int status =
                rig.Go(QStringList{"-p", "COM1", "check", "--points", "0,100", "--json", "--store", store} +
                       lines[i].split(' '));
            const QJsonObject out = QJsonDocument::fromJson(rig.Out.join('\n').toUtf8()).object();
            if (numbers[i].isEmpty()) {
                QCOMPARE(status, 2);
                QVERIFY(!rig.Sim);
                QCOMPARE(out["kind"].toString(), QStringLiteral("store"));
                QVERIFY2(rig.Err.join(' ').contains(
                             "certificate number C-7 is in the store already; nothing was sent"),
                         qPrintable(rig.Err.join(' ')));
                continue;
            }
            QCOMPARE(status, 0);
            QCOMPARE(out["certificate"]["number"].toString(), QString(numbers[i]).replace("Y", year));
            if (out["unit"]["tag"] == QStringLiteral("TT-1")) records << out;
        }
        TRecordStore kept(store);
        QString error;
        QVERIFY2(kept.Open(&error), qPrintable(error));
        const auto runs = kept.Runs(QStringLiteral("TT-1"), {}, {}, false, &error);
        QVERIFY(runs && runs->size() == 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QJsonDocument::fromJson((*runs)[i].Record.toUtf8()).object(), records[i]);
        // A run that ends in the next year is kept under the year its certificate prints.
        const std::optional<QString> reserved = kept.Reserve(QStringLiteral("TT-3"), {}, 0, {}, &error);
        QCOMPARE(reserved, QStringLiteral("MRT-%1-000005").arg(year));
        QJsonObject late = records[0];
        late["certificate"] = QJsonObject{{"issue_date", QStringLiteral("%1-01-01").arg(year.toInt() + 1)}};
        QVERIFY2(kept.Keep(*reserved, late, &error), qPrintable(error));
        const auto lateRun = kept.Run(QStringLiteral("MRT-%1-000005").arg(year.toInt() + 1), &error);
        QVERIFY2(lateRun && lateRun->UnitTag == QStringLiteral("TT-3"), qPrintable(error));

        const auto command = [&store](const QString& line) {
            TRig rig;
            rig.Go(line.split(' ') << "--store" << store << "--json");
            return QJsonDocument::fromJson(rig.Out.join('\n').toUtf8()).array();
        };
        const QJsonArray history = command(QStringLiteral("history TT-1"));
        QCOMPARE(history.size(), 3);
        QVERIFY(history[0]["drift"].isNull() && history[2]["drift"].isDouble());
        const QJsonArray listed = command(QStringLiteral("records --unit TT-1"));
        QCOMPARE(listed[2]["verdict"], records[2]["verdict"]);
        QCOMPARE(command(QStringLiteral("due --within 30")).size(), 0);
        const QJsonArray due = command(QStringLiteral("due --within 400"));
        QCOMPARE(due.size(), 1);
        QCOMPARE(due[0]["days"].toInt(), 365);
        QCOMPARE(due[0]["certificate"].toString(), QStringLiteral("MRT-%1-000004").arg(year));
        // A command that only reads makes no store where a name was mistyped.
        TRig typo;
        QCOMPARE(typo.Go({"due", "--store", dir.filePath(QStringLiteral("record.sqlite"))}), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("record.sqlite"))));
        QVERIFY2(typo.Err.join(' ').endsWith(
                     QStringLiteral("record.sqlite cannot be reached: there is no such file")),
                 qPrintable(typo.Err.join(' ')));
        // A store whose table lost a column says what the database says of it.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hand"));
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QVERIFY(db.exec(QStringLiteral("ALTER TABLE runs RENAME COLUMN record TO kept")).isActive());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("hand"));
        TRig damaged;
        QCOMPARE(damaged.Go({"records", "--store", store}), 2);
        QVERIFY2(damaged.Err.join(' ').endsWith(QStringLiteral(": no such column: record")),
                 qPrintable(damaged.Err.join(' ')));
    }

    // A record the store does not take (its file emptied while the unit was
    // checked) is named, with status 3; the record file is written all the same.
    void aRecordTheStoreDoesNotTakeIsNamed() {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("records.sqlite"));
        TRig rig;
        rig.Setup = [&store](TTransmitter&) { QFile(store).resize(0); };
        QCOMPARE(rig.Go({"-p", "COM1", "check", "--points", "0,100", "--unit", "TT-1", "--store", store,
                         "--record", dir.filePath(QStringLiteral("r.json"))}),
                 3);
        QVERIFY2(rig.Err.join(' ').contains(QStringLiteral("the record of MRT-")) &&
                     rig.Err.join(' ').contains(QStringLiteral("; the record: {\"")),
                 qPrintable(rig.Err.join(' ')));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("r.json"))));
    }

    // A run's largest errors from its record (with its sign, input and output
    // alike), and the drift since the previous run: this as found against the
    // last as left. The store's number takes the year of the issue date printed.
    void largestErrorsAndDrift_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QVariant>("found");
        QTest::addColumn<QVariant>("left");
        const QByteArray found = R"("as_found": {"points": [{"read_error_percent": 0.1},
            {"read_error_percent": -0.3, "meter_error_percent": 0.2}, {"read_error_percent": "nan"}]})";
        QTest::newRow("a check leaves the unit as found")
            << "{" + found + R"(, "as_left": null, "written": []})" << QVariant(-0.3) << QVariant(-0.3);
        QTest::newRow("an output error larger than the input's")
            << QByteArray(
                   R"({"as_found": {"points": [{"read_error_percent": 0.1, "meter_error_percent": 0.5}]},
                "written": []})")
            << QVariant(0.5) << QVariant(0.5);
        QTest::newRow("calibrated and checked again")
            << "{" + found +
                   R"(, "as_left": {"points": [{"read_error_percent": 0.02}]}, "written": ["input zero"]})"
            << QVariant(-0.3) << QVariant(0.02);
        QTest::newRow("calibrated, not checked again: as left unknown")
            << "{" + found + R"(, "as_left": null, "written": ["input zero"]})" << QVariant(-0.3)
            << QVariant();
        QTest::newRow("reserved on 31 December, issued on 1 January")
            << "{" + found +
                   R"(, "as_left": null, "written": [], "certificate": {"issue_date": "2027-01-01"}})"
            << QVariant(-0.3) << QVariant(-0.3);
        QTest::newRow("calibrated with no check at all")
            << QByteArray(R"({"as_found": null, "as_left": null, "written": ["input zero"]})") << QVariant()
            << QVariant();
    }
    void largestErrorsAndDrift() {
        QFETCH(QByteArray, record);
        QFETCH(QVariant, found);
        QFETCH(QVariant, left);
        const QJsonObject object = QJsonDocument::fromJson(record).object();
        QVERIFY(!object.isEmpty());
        const TRunErrors errors = LargestErrors(object);
        QCOMPARE(errors.AsFound ? QVariant(*errors.AsFound) : QVariant(), found);
        QCOMPARE(errors.AsLeft ? QVariant(*errors.AsLeft) : QVariant(), left);
        // After a run that left the unit 0.1 % high, a void number and a run on
        // a unit that did not answer between them.
        TStoredRun before, none, silent, now = RunFromRecord(QStringLiteral("MRT-2026-000003"), object);
        QCOMPARE(now.Number,
                 QStringLiteral("MRT-%1-000003").arg(now.Issued.isValid() ? now.Issued.year() : 2026));
        before.Record = QStringLiteral("{}");
        before.AsLeft = 0.1;
        silent.Record = QStringLiteral(R"({"as_found": null, "as_left": null, "written": []})");
        const QJsonArray history = HistoryJson({before, none, silent, now});
        QCOMPARE(history.size(), 3);
        if (found.isValid())
            QCOMPARE(history[2]["drift"].toDouble(), found.toDouble() - 0.1);
        else
            QVERIFY(history[2]["drift"].isNull());
    }

    // However a run ends, the unit is left as a plant needs it (its DAC
    // released, back in RUN) and the record says how far it came.
    void everyEnd_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("refuse"); // a command code the unit refuses, or -1
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("putBack");    // false: the unit could not be reached to put it back
        QTest::addColumn<int>("adjustments"); // in the incomplete record, a trim cut short among them
        const QString trim = QStringLiteral("calibrate output --switch-mode --yes");
        QTest::newRow("Ctrl+C at a trim step") << trim + "|stop=step 2:" << -1 << 3 << true << 1;
        QTest::newRow("cmdWriteOutFull refused") << trim << int(cmdWriteOutFull) << 1 << true << 2;
        QTest::newRow("an answer lost at a trim step") << trim + "|silent=step 2:" << -1 << 3 << true << 1;
        QTest::newRow("Ctrl+C twice at a trim step: what may not be put back is said")
            << trim + "|stop twice=step 2:" << -1 << 3 << false << 1;
        QTest::newRow("the port fails at a trim step") << trim + "|pull=step 2:" << -1 << 3 << false << 1;
        QTest::newRow("cmdSetMode refused: the unit stays in RUN")
            << trim << int(cmdSetMode) << 1 << true << 0;
        QTest::newRow("Ctrl+C at the as-left prompt")
            << "check --points 0,100 --switch-mode --yes --as-left-after input|stop=as left:" << -1 << 3
            << true << 2;
    }
    void everyEnd() {
        QFETCH(QString, args);
        QFETCH(int, refuse);
        QFETCH(int, status);
        QFETCH(bool, putBack);
        QFETCH(int, adjustments);
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("r.json"));
        TRig rig;
        args = rig.Events(args);
        rig.Setup = [refuse](TTransmitter& sim) {
            DacError(sim);
            sim.Faults.RefuseCode = refuse;
        };
        const QStringList line = QStringList{QStringLiteral("-p"), QStringLiteral("COM1")} +
                                 args.split(QLatin1Char(' ')) +
                                 QStringList{QStringLiteral("--record"), record};
        QCOMPARE(rig.Go(line), status);
        const TTransmitter& sim = *rig.Sim;
        const QString last = rig.Out.last();
        if (putBack) {
            QCOMPARE(sim.TrimCode, -1); // the output follows the input
            QCOMPARE(sim.Mode, uint8_t(0));
            QVERIFY2(!last.contains(QLatin1String("may still")), qPrintable(last));
        } else {
            QVERIFY2(last.contains(QLatin1String("may still be held at DAC code")) &&
                         last.contains(QLatin1String("may still be in CAL mode")),
                     qPrintable(last));
        }
        QVERIFY2(last.contains(QLatin1String("nothing was written")) ||
                     last.contains(QLatin1String("written: ")),
                 qPrintable(last));
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject r = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(r[QStringLiteral("status")].toString(), QStringLiteral("incomplete"));
        QVERIFY(!r[QStringLiteral("reason")].toString().isEmpty());
        QCOMPARE(r[QStringLiteral("verdict")].toString(), QStringLiteral("incomplete"));
        QCOMPARE(r[QStringLiteral("adjustments")].toArray().size(), adjustments);
        if (args.contains(QLatin1String("as-left-after")))
            QCOMPARE(r[QStringLiteral("as_found")][QStringLiteral("points")].toArray().size(), 2);
    }

    // The files are checked before anything is sent, and a failed write keeps the old file.
    void recordFiles() {
        QTemporaryDir dir;
        for (const QString& target : {dir.path(), QStringLiteral("/dev/null"), dir.filePath("none/r.json")}) {
            TRig rig;
            QCOMPARE(
                rig.Go({"-p", "COM1", "calibrate", "output", "--switch-mode", "--yes", "--record", target}),
                2);
            QVERIFY(!rig.Sim); // no port was opened
            QVERIFY2(rig.Err.join(' ').contains(target), qPrintable(rig.Err.join(' ')));
        }
        QVERIFY(QFileInfo(QStringLiteral("/dev/null")).isFile() == false);
        const QString record = dir.filePath(QStringLiteral("r.json"));
        QFile old(record);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QString error;
        QVERIFY(WriteFileSafely(record, QByteArray(5000, 'x'), &error));
        QCOMPARE(QFileInfo(record).size(), 5000);
        // Past the size limit (as on a full disk) the old file stays whole, and nothing beside it.
        rlimit limit{}, small{};
        getrlimit(RLIMIT_FSIZE, &limit);
        small = limit;
        small.rlim_cur = 4096;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        const bool written = WriteFileSafely(record, QByteArray(8192, 'y'), &error);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QVERIFY2(error.contains(QLatin1String("too large")), qPrintable(error));
        QCOMPARE(QFileInfo(record).size(), 5000);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.json")});
    }

    void endToEnd() {
        QFETCH(QString, args);
        QFETCH(int, fault);
        QFETCH(QByteArray, applied);
        QFETCH(int, status);
        QFETCH(QString, found);
        QFETCH(QString, left);
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("r.json"));
        TRig rig;
        rig.Applied = applied;
        const bool slip = args.contains(QLatin1String("|slip"));
        args = rig.Events(args);
        rig.Setup = [fault](TTransmitter& sim) {
            if (fault == 0) sim.ApplySignal(20);
            if (fault == 1 || fault == 4) SensorError(sim);
            if (fault == 4) sim.Faults.RefuseCode = cmdCalFull;
            if (fault == 5) {
                sim.ApplySignal(20);
                sim.ActiveInCode = 12;
            }
            if (fault == 2) DacError(sim);
            if (fault == 3) {
                sim.ApplySignal(20);
                sim.SettleMs = 20000; // creeps towards each new signal for a minute
            }
            if (fault == 6) {
                sim.ApplySignal(20);
                sim.DacGain = 1.2;
            }
            if (fault == 7 ||
                fault == 8) { // a span of 0 to 1000 °C reading 2.5 or 2.6 °C (0.25 %, 0.26 %) high
                sim.EuMinByCode[3] = 0;
                sim.EuMaxByCode[3] = 1000;
                sim.FixedReading = fault == 7 ? 502.5f : 502.6f;
            }
            if (fault == 11) {
                sim.EuMinByCode[3] = 0.1f;
                sim.EuMaxByCode[3] = 1000.3f;
                sim.FixedReading = 502.6f;
            }
            if (fault == 10) {
                sim.ApplySignal(20);
                sim.ActiveOutRange = 1;
            }
            if (fault == 9) { // 0-20 mA whose DAC gives 0.5 mA more: code 0 cannot reach 0 mA
                sim.ApplySignal(20);
                sim.PermOutRange = sim.ActiveOutRange = 1;
                sim.DacOffset = 0.5;
            }
        };
        QStringList line =
            QStringList{QStringLiteral("-p"), QStringLiteral("COM1")} + args.split(QLatin1Char(' '));
        // The technician's name is text of the person's, never markup of the certificate.
        const QString certificate = dir.filePath(QStringLiteral("c.html"));
        if (args.startsWith(QLatin1String("check")))
            line << QStringLiteral("--record") << record << QStringLiteral("--certificate") << certificate
                 << QStringLiteral("--by") << QStringLiteral("A. <b>Tech</b>") << QStringLiteral("--unit")
                 << QStringLiteral("TT-101") << QStringLiteral("--bench") << QStringLiteral("bench.json");
        const int got = rig.Go(line);
        if (got != status) qWarning() << rig.Err << rig.Out.mid(rig.Out.size() - 8);
        QCOMPARE(got, status);
        if (!rig.Sim) return; // refused before any port was opened
        const TTransmitter& sim = *rig.Sim;
        QCOMPARE(sim.Mode, uint8_t(0)); // a unit switched to CAL is back in RUN
        if (fault == 3) QVERIFY(rig.Out.filter(QStringLiteral("(not steady)")).size() == 1);
        if (status == 2) {
            // Nothing written past the refusal; a zero written before a bad full scale stays.
            QCOMPARE(sim.ZeroCalFlags != 0, applied.startsWith("0\n"));
            QCOMPARE(sim.FullCalFlags, uint64_t(0));
            QCOMPARE(rig.SetDacs, 0);
        }
        if (status == 3 || fault == 4) QCOMPARE(sim.FullCalFlags, uint64_t(0));
        if (status == 4 && args.startsWith(QLatin1String("calibrate output"))) {
            const TTransmitter fresh(&rig.Clock);
            for (int range = 0; range < 2; ++range) { // nothing stored
                QCOMPARE(sim.OutCodes[range].ZeroCode, fresh.OutCodes[range].ZeroCode);
                QCOMPARE(sim.OutCodes[range].FullCode, fresh.OutCodes[range].FullCode);
            }
        }
        QCOMPARE(rig.Out.filter(QStringLiteral("outside 1.5 times the output range")).size(), int(slip));
        if (args.startsWith(QLatin1String("calibrate")) && status == 0)
            QCOMPARE(rig.Out.last().startsWith(QLatin1String("calibration: nothing was written")),
                     sim.ZeroCalFlags == 0 && sim.FullCalFlags == 0);
        // The raw zero and full scale are no temperature.
        QVERIFY(rig.Out.filter(QRegularExpression(QStringLiteral("scale: apply .*°C"))).isEmpty());
        if (args.startsWith(QLatin1String("calibrate input")) && status == 0 && !rig.Decline) {
            // Corrected: the zero and gain of the sensor are taken out.
            QVERIFY(std::fabs(sim.CalZeroRaw[3] - 300) < 5);
            QVERIFY(std::fabs(sim.CalGain[3] * 1.004 - 1) < 1e-4);
            QVERIFY(std::fabs(sim.EngReading() - 1372) < 0.2);
        }
        if (args.contains(QLatin1String("output")) && status == 0) {
            QVERIFY2(rig.SetDacs <= 8, qPrintable(QString::number(rig.SetDacs)));
            // Within the trim tolerance (2 mV, 6 codes) of the code that gives the end exactly.
            const int zero = fault == 6 ? 6000 : 4054, full = fault == 6 ? 56000 : 63934;
            QVERIFY2(std::abs(int(sim.OutCodes[0].ZeroCode) - zero) <= 6,
                     qPrintable(QString::number(sim.OutCodes[0].ZeroCode)));
            QVERIFY2(std::abs(int(sim.OutCodes[0].FullCode) - full) <= 6,
                     qPrintable(QString::number(sim.OutCodes[0].FullCode)));
        }
        if (found.isEmpty() && left.isEmpty()) return;
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject r = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(r[QStringLiteral("as_found")][QStringLiteral("verdict")].toString(), found);
        QCOMPARE(r[QStringLiteral("as_left")][QStringLiteral("verdict")].toString(), left);
        QCOMPARE(r[QStringLiteral("verdict")].toString(), left.isEmpty() ? found : left);
        QCOMPARE(r[QStringLiteral("status")].toString(), QStringLiteral("complete"));
        QCOMPARE(r[QStringLiteral("as_found")][QStringLiteral("output")].toString(),
                 args.contains(QLatin1String("--meter")) ? found : QStringLiteral("not measured"));
        QCOMPARE(r[QStringLiteral("input")][QStringLiteral("range")].toString(),
                 QStringLiteral("T/C Type K"));
        QCOMPARE(r[QStringLiteral("technician")].toString(), QStringLiteral("A. <b>Tech</b>"));
        if (args.contains(QLatin1String("--json")))
            QCOMPARE(QJsonDocument::fromJson(rig.Out.join(QLatin1Char('\n')).toUtf8()).object(), r);
        const QJsonObject check = r[QStringLiteral("as_found")].toObject();
        if (fault == 11) {
            QCOMPARE(r[QStringLiteral("input")][QStringLiteral("eu_min")].toDouble(), 0.1);
            QCOMPARE(r[QStringLiteral("input")][QStringLiteral("eu_max")].toDouble(), 1000.3);
            QCOMPARE(check[QStringLiteral("points")][0][QStringLiteral("read")].toDouble(), 502.6);
            QCOMPARE(check[QStringLiteral("hysteresis")].toArray().size(), 1);
            QCOMPARE(check[QStringLiteral("hysteresis")][0][QStringLiteral("percent")].toDouble(), 50.0);
            QCOMPARE(check[QStringLiteral("hysteresis")][0][QStringLiteral("hysteresis")].toDouble(), 0.6);
        }
        if (args.contains(QLatin1String("--adjust-over"))) {
            QCOMPARE(r[QStringLiteral("adjustment_needed")], QJsonValue(false));
            QCOMPARE(sim.ZeroCalFlags | sim.FullCalFlags, uint64_t(0));
        }
        QFile html(certificate);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray page = html.readAll();
        QVERIFY(page.contains("A. &lt;b&gt;Tech&lt;/b&gt;") && !page.contains("<b>Tech"));
    }
};

QTEST_GUILESS_MAIN(TstCalibration)
#include "tst_calibration.moc"
