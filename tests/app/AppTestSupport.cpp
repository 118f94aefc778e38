/*
 * Starts a dbus-daemon for the test process and reads QR codes by running zbarimg. The bus
 * constructor may write a settings file first, then runs the daemon through a pipe, takes its
 * address and process id from the output and exports the address, so it has to run before anything
 * in the process connects to the session bus. Each way it can fail leaves a reason in one string
 * shared by the whole process, which problem() returns; only a complete start clears it.
 */
#include "AppTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quindle::test {

namespace {
// Not empty from the start, so tests run without any bus object also get a reason.
QByteArray busProblem = "the private session bus was never started";
}

PrivateSessionBus::PrivateSessionBus(Activation activation) {
    QByteArray command = "dbus-daemon --session";
    if (activation == Activation::none) {
        // The session bus's own settings, less its service folders.
        char path[] = "/tmp/quindle-bus-XXXXXX";
        const int fd = ::mkstemp(path);
        if (fd < 0) {
            busProblem = "no room for the bus's settings";
            return;
        }
        const QByteArray settings =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        const bool written = ::write(fd, settings.constData(), settings.size()) == settings.size();
        ::close(fd);
        // Kept before the write is checked, so the destructor removes the file after a failed
        // write too.
        config_ = path;
        if (!written) {
            busProblem = "the bus's settings could not be written";
            return;
        }
        command = "dbus-daemon --config-file=" + config_;
    }
    // The daemon forks into the background and prints its address and process id.
    std::FILE* out = ::popen((command + " --fork --print-address=1 --print-pid=1").constData(), "r");
    if (!out) {
        busProblem = "dbus-daemon cannot be run";
        return;
    }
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
    // pid_ stays 0 after a failed start, and kill() with 0 would signal the tests' own process
    // group.
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGTERM);
    if (!config_.isEmpty()) ::unlink(config_.constData());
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
    // zbarimg exits with a nonzero code when it finds no symbol, so an image without a code gives
    // nothing.
    if (!zbar.waitForFinished(20000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray out = zbar.readAllStandardOutput();
    // Only the newline zbarimg adds is cut: data "a\n" arrives as "a\n\n" and is returned as
    // "a\n".
    if (out.endsWith('\n')) out.chop(1);
    return out;
}

} // namespace quindle::test
