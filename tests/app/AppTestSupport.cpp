/*
 * Runs two outside programs for the tests: dbus-daemon, whose address goes into this process's
 * environment, and zbarimg, which reads a QR code back from a temporary PNG. A failed bus start
 * throws nothing; its reason stays in one file-wide string, which is non-empty from the start, so
 * a run without the bus object reports a problem too.
 */
#include "AppTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace quindle::test {

namespace {
QByteArray busProblem = "the private session bus was never started";
}

PrivateSessionBus::PrivateSessionBus() {
    // The daemon forks into the background and prints its address and process id.
    std::FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out) {
        busProblem = "dbus-daemon cannot be run";
        return;
    }
    // Two lines are read in the order the daemon prints them, the address first and the process id
    // second.
    char address[512] = {};
    char pid[32] = {};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
    const int status = ::pclose(out);
    if (!read || status != 0) {
        busProblem = "dbus-daemon --session did not start";
        return;
    }
    pid_ = std::strtol(pid, nullptr, 10);
    const QByteArray trimmed = QByteArray(address).trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", trimmed.constData(), 1);
    busProblem.clear();
}

PrivateSessionBus::~PrivateSessionBus() {
    // pid_ stays 0 when the start failed, and kill with 0 would signal the tests' whole process
    // group.
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGTERM);
}

const QByteArray& PrivateSessionBus::problem() {
    return busProblem;
}

std::optional<QByteArray> decodeQr(const QImage& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(path)) return std::nullopt;
    QProcess zbar;
    // --raw keeps the bytes as they are, without any guess at their character set.
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("--nodbus"),
                QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"), path});
    if (!zbar.waitForFinished(20000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray out = zbar.readAllStandardOutput();
    // zbarimg adds one line feed after the data; taking off just one keeps any that belong to the
    // code.
    if (out.endsWith('\n')) out.chop(1);
    return out;
}

} // namespace quindle::test
