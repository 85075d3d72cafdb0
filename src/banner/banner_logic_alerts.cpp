// The banner's threshold alerts: the last trade against the thresholds, the
// blink of a crossed indicator, and the alert sound (its setting, its
// picture, and the WAV file played).
#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "platform/sound_player.h"
#include "store/store.h"
#include "web/numeric_text.h"

#include <QDir>
#include <QFileInfo>

namespace brivana {

namespace {

// A refused statement reads like a missing row: the alerts go on.
AlertSoundSetting ReadAlertSound(Store* store) {
    return store ? store->AlertSound().value : AlertSoundSetting{};
}

} // namespace

BannerLogic::Crossing BannerLogic::ReadCrossing() {
    Crossing c;
    const auto last = source().numbers.value(quote_.lastTrade);
    if (!last)
        return c;
    c.numeric = true;
    const auto low = ThresholdValue(quote_.low);
    c.low = low && *last < *low;
    const auto high = ThresholdValue(quote_.high);
    c.high = high && *last > *high;
    return c;
}

bool BannerLogic::AlertsCrossed() {
    const Crossing c = ReadCrossing();
    return c.low || c.high;
}

bool BannerLogic::CheckAlerts(bool soundStep) {
    const Crossing c = ReadCrossing();
    if (!c.numeric) {
        display_.setBackColour(Field::lowIndicator, BackColour::Red);
        display_.setBackColour(Field::highIndicator, BackColour::Green);
        display_.setCrossed(Field::lowIndicator, false);
        display_.setCrossed(Field::highIndicator, false);
        return false;
    }

    // An indicator past its threshold blinks in its colour, sharing the
    // blink phase with the other, and may sound the alert.
    const auto indicate = [&](Field indicator, BackColour colour, bool crossed) {
        display_.setCrossed(indicator, crossed);
        if (!crossed) {
            display_.setBackColour(indicator, colour);
            return;
        }
        display_.setBackColour(indicator, BlinkPhase ? colour : BackColour::WindowBackground);
        BlinkPhase = BlinkPhase ? 0 : -1;
        if (soundStep)
            AlertSoundStep();
    };
    indicate(Field::lowIndicator, BackColour::Red, c.low);
    indicate(Field::highIndicator, BackColour::Green, c.high);
    return c.low || c.high;
}

void BannerLogic::AlertSoundStep() {
    // One read of the sound row gives both the switch and the file.
    const AlertSoundSetting setting = ShowSoundSetting();
    if (setting.playsAlerts())
        PlayWAVSound(state_.paths.alert(setting.file));
}

bool BannerLogic::LoadSoundSetting() {
    return ShowSoundSetting().playsAlerts();
}

AlertSoundSetting BannerLogic::ShowSoundSetting() {
    const AlertSoundSetting setting = ReadAlertSound(state_.StockDatabase);
    display_.setSoundPicture(setting.playsAlerts());
    return setting;
}

QString BannerLogic::AlertSoundFile() {
    const AlertSoundSetting setting = ReadAlertSound(state_.StockDatabase);
    return setting.playsAlerts() ? setting.file : QString();
}

bool BannerLogic::PlayWAVSound(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QString directory = slash < 0 ? QStringLiteral(".") : path.left(slash);
    const QString found = FindFileIgnoringCase(directory, name);
    if (found.isEmpty() || found.toUpper() != name.toUpper())
        return false;
    sound_.play(QDir(directory).filePath(found));
    return true;
}

QString FindFileIgnoringCase(const QString& directory, const QString& name) {
    if (name.isEmpty() || directory.isEmpty())
        return QString();
    const QDir dir(directory);
    if (QFileInfo(dir.filePath(name)).isFile() && !name.startsWith(QLatin1Char('.')))
        return name;
    const QStringList files = dir.entryList(QDir::Files); // no hidden entries, no directories
    for (const QString& file : files) {
        if (file.toUpper() == name.toUpper())
            return file;
    }
    return QString();
}

} // namespace brivana
