// Proves that upssim speaks the Q1 protocol the way real software reads it:
// Network UPS Tools' nutdrv_qx driver, left to find the protocol by itself,
// polls upssim over its pseudo-terminal and must report the values upssim
// was told to show.

#include "UpsSimProcess.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using korva::testing::UpsSimProcess;

namespace {

QString nutDriver()
{
    // Returns the first executable found among common install locations; empty makes the test
    // skip.
    for (const char* path : {"/lib/nut/nutdrv_qx", "/usr/lib/nut/nutdrv_qx", "/usr/libexec/nut/nutdrv_qx"}) {
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

// Runs the driver once in dump mode ("-d 1": one update, print every
// variable as "name: value", exit) and returns the variables.
QMap<QString, QString> readWithNut(const QString& driver, const QString& device, QString* output)
{
    // The driver's state and configuration paths both point at an empty folder of its own, so it
    // does not rely on the machine's NUT setup.
    QTemporaryDir state;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NUT_STATEPATH", state.path());
    environment.insert("NUT_CONFPATH", state.path());
    process.setProcessEnvironment(environment);
    // "-x port=" hands the device on the command line; -s names the UPS.
    QStringList arguments{"-s", "upssim", "-x", "port=" + device, "-d", "1"};
    if (::geteuid() == 0)
        arguments << "-u" << "root"; // a root driver would otherwise become user "nut", who may not open the pty
    process.start(driver, arguments);
    // After 60 s the driver is killed; whatever it printed so far is still read.
    if (!process.waitForFinished(60000))
        process.kill();
    *output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    QMap<QString, QString> values;
    for (const QString& line : output->split('\n')) {
        // Only "name: value" lines whose name has no space count: "ups.load: 25" gives ups.load =
        // 25, while a log line with spaces before its colon is skipped.
        const int colon = line.indexOf(": ");
        if (colon > 0 && !line.left(colon).contains(' '))
            values.insert(line.left(colon), line.mid(colon + 2).trimmed());
    }
    return values;
}

// One scenario: the upssim commands that set its state, and the values the driver must report.
struct InteropCase {
    const char* name;
    QStringList commands;
    QMap<QString, QString> expected;
};

// Lets GoogleTest print a case by its name.
void PrintTo(const InteropCase& c, std::ostream* out)
{
    *out << c.name;
}

class NutInteropTest : public ::testing::TestWithParam<InteropCase> {};

TEST_P(NutInteropTest, DriverReadsTheSimulatorsValues)
{
    const QString driver = nutDriver();
    if (driver.isEmpty())
        GTEST_SKIP() << "nutdrv_qx not found: install the Debian package nut-server to run this test";

    QStringList arguments;
    // Each command becomes a "--command <text>" pair.
    for (const QString& command : GetParam().commands)
        arguments << "--command" << command;
    UpsSimProcess sim;
    ASSERT_TRUE(sim.start(arguments)) << sim.errorText().toStdString();

    QString output;
    const QMap<QString, QString> values = readWithNut(driver, sim.devicePath(), &output);
    for (auto it = GetParam().expected.begin(); it != GetParam().expected.end(); ++it) {
        ASSERT_TRUE(values.contains(it.key())) << it.key().toStdString() << " missing; driver said:\n"
                                               << output.toStdString();
        // Numeric values compare as numbers, so an expected "230.0" matches a reported "230"; text
        // such as "OL" or "V2.1" must match exactly.
        bool numeric = false;
        const double expectedNumber = it.value().toDouble(&numeric);
        if (numeric)
            EXPECT_DOUBLE_EQ(values.value(it.key()).toDouble(), expectedNumber) << it.key().toStdString();
        else
            EXPECT_EQ(values.value(it.key()), it.value()) << it.key().toStdString();
    }
    // The simulator's command log shows that the driver really asked the status, rating and
    // information queries.
    const QStringList asked = sim.loggedCommands();
    for (const char* query : {"Q1", "F", "I"})
        EXPECT_TRUE(asked.contains(query)) << query << " was not asked";
}

// Test names come from the case names, e.g.
// States/NutInteropTest.DriverReadsTheSimulatorsValues/OnlineDefaults.
INSTANTIATE_TEST_SUITE_P(
    States, NutInteropTest,
    ::testing::Values(
        InteropCase{"OnlineDefaults",
                    {},
                    {{"input.voltage", "230.0"}, {"input.voltage.fault", "230.0"}, {"output.voltage", "230.0"},
                     {"ups.load", "25"}, {"input.frequency", "50.0"}, {"battery.voltage", "2.27"},
                     {"ups.temperature", "25.0"}, {"ups.status", "OL"}, {"ups.type", "online"},
                     {"ups.beeper.status", "enabled"}, {"input.voltage.nominal", "230"},
                     {"input.current.nominal", "4.0"}, {"battery.voltage.nominal", "24.0"},
                     {"input.frequency.nominal", "50"}, {"device.mfr", "Korva Sim"},
                     {"device.model", "SIM-1000"}, {"ups.firmware", "1.00"}}},
        InteropCase{"StandbyOnBatteryLow",
                    {"type standby", "set load 42", "set freq 49.8", "set temp 31.5", "mains fail",
                     "battery low", "set ratingvolt 220", "set company ACME Power", "set model Brick 600",
                     "set version V2.1"},
                    {{"input.voltage", "0"}, {"input.voltage.fault", "230.0"}, {"ups.load", "42"},
                     {"input.frequency", "49.8"}, {"battery.voltage", "21.0"}, {"ups.temperature", "31.5"},
                     {"ups.status", "OB LB"}, {"input.voltage.nominal", "220"}, {"device.mfr", "ACME Power"},
                     {"device.model", "Brick 600"}, {"ups.firmware", "V2.1"}}}),
    [](const ::testing::TestParamInfo<InteropCase>& info) { return std::string(info.param.name); });

} // namespace
