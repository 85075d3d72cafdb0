/*
 * Drives the banner's periodic work through ScheduledSteps. It uses a repeating refresh timer and
 * a blink timer made by the given Clock, plus two zero-interval single-shot QTimers. Those two
 * turn any number of desktop or alert-value changes into one pass per event-loop turn. Every step
 * runs inside guarded, which catches any exception, counts it in Faults and logs it, so the
 * schedule carries on. running_ gates everything: the change notices do nothing before Start or
 * after Stop, and a blink tick after Stop stops its own timer.
 */
#include "banner/banner_scheduler.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcSchedule, "brivana.schedule")
}

namespace brivana {

BannerScheduler::BannerScheduler(ScheduledSteps& steps, Clock& clock, Intervals intervals)
    : steps_(steps), intervals_(intervals),
      refresh_(clock.timer([this] { RefreshDue(); }, Qt::CoarseTimer)),
      blink_(clock.timer([this] { Blink(); }, Qt::CoarseTimer)) {
    arrange_.setSingleShot(true);
    arrange_.setInterval(0);
    alerts_.setSingleShot(true);
    alerts_.setInterval(0);
    QObject::connect(&arrange_, &QTimer::timeout, [this] { ArrangePass(); });
    QObject::connect(&alerts_, &QTimer::timeout, [this] { LookAtAlerts(); });
}

template <class Step> void BannerScheduler::guarded(const char* what, Step&& step) {
    QString why;
    try {
        step();
        // A step that succeeds returns here, so only the exception paths below reach the Faults
        // count.
        return;
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QStringLiteral("unknown exception");
    }
    ++Faults;
    qCWarning(lcSchedule).nospace().noquote()
        << what << " failed: " << why << " (" << Faults << " so far)";
}

void BannerScheduler::Start() {
    running_ = true;
    refresh_->start(intervals_.refresh);
    // A zero-interval single shot fires once control returns to the event loop, not inside Start.
    arrange_.start();
    alerts_.start();
}

void BannerScheduler::Stop() {
    running_ = false;
    refresh_->stop();
    blink_->stop();
    arrange_.stop();
    alerts_.stop();
}

void BannerScheduler::DesktopChanged() {
    // A shot already pending covers this change too, so it is left as it is rather than started
    // again.
    if (running_ && !arrange_.isActive())
        arrange_.start();
}

void BannerScheduler::AlertValuesChanged() {
    if (running_ && !alerts_.isActive())
        alerts_.start();
}

void BannerScheduler::ArrangePass() {
    guarded("window tracking", [this] { steps_.ArrangeDesktop(); });
}

void BannerScheduler::RefreshDue() {
    if (!running_)
        return;
    // A skipped refresh still goes on to the alert check below.
    if (steps_.RefreshInFlight()) {
        ++SkippedRefreshes;
        qCDebug(lcSchedule) << "refresh skipped: the previous one is still in flight;"
                            << SkippedRefreshes << "skipped so far";
    } else {
        guarded("quote refresh", [this] { steps_.RefreshQuoteAndAdvert(); });
    }
    // The alert check of the refresh: a blink step and the alert sound. The
    // blink goes on a full step from here.
    bool crossed = false;
    guarded("alert check", [&] { crossed = steps_.CheckAlerts(true); });
    BlinkWhile(crossed);
    if (crossed)
        blink_->start(intervals_.blink);
}

void BannerScheduler::LookAtAlerts() {
    // A blinking indicator keeps its pace; one that starts or stops being
    // crossed shows it at once.
    bool crossed = false;
    // While blinking, a check that shows nothing finds out whether the indicator is still crossed.
    // If it is, the blink timer keeps the pace; otherwise the full check below shows the change,
    // and BlinkWhile stops the blink.
    if (blink_->isActive()) {
        guarded("alert check", [&] { crossed = steps_.AlertsCrossed(); });
        if (crossed)
            return;
    }
    guarded("alert check", [&] { crossed = steps_.CheckAlerts(false); });
    BlinkWhile(crossed);
}

void BannerScheduler::Blink() {
    bool crossed = false;
    guarded("alert check", [&] { crossed = steps_.CheckAlerts(false); });
    BlinkWhile(crossed);
}

void BannerScheduler::BlinkWhile(bool crossed) {
    // Checking running_ here lets a blink tick that lands after Stop end the blink timer itself.
    if (!crossed || !running_)
        blink_->stop();
    else if (!blink_->isActive())
        blink_->start(intervals_.blink);
}

} // namespace brivana
