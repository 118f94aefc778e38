/*
 * Routes termination signals into the Qt event loop: while they are blocked, the kernel holds them
 * for a signalfd, whose notifier then emits terminationRequested.
 */
#include "app/cli/SignalWatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quindle {

namespace {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Closing the terminal ends a command as Ctrl+C does, clean-up included.
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void blockTerminationSignals() {
    sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatch::SignalWatch(QObject* parent) : QObject(parent) {
    sigset_t set = terminationSignals();
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        // Reads until the non-blocking descriptor is empty, since with data left the notifier
        // would fire again. SIGINT and SIGTERM pending together therefore give one
        // terminationRequested.
        while (::read(fd_, &info, sizeof info) == sizeof info) {
        }
        emit terminationRequested();
    });
}

SignalWatch::~SignalWatch() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace quindle
