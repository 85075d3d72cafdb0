/*
 * Fakes for BannerDisplay, SoundPlayer and TrayIndicator that keep what the code under test told
 * them, so a test can inspect it afterwards. Per-field state (captions, colours) keeps only the
 * latest value. Call histories (sound pictures, busy pointer, advert pictures, day charts, tray
 * states, played sounds) append every call in order, so a test can check sequences as well as end
 * states.
 */
#pragma once
// Recording stand-ins for the banner's display, sound player and tray.
#include "banner/banner_display.h"
#include "banner/tray_indicator.h"
#include "platform/sound_player.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace brivana::test {

struct FakeDisplay : BannerDisplay {
    std::map<Field, QString> captions;
    Arrow arrow = Arrow::None;
    std::map<Field, BackColour> colours;
    std::vector<bool> soundPictures;
    std::vector<bool> busy;
    QStringList movies;              // pictures shown in the advert panel; "logo", "chart"
    std::vector<DayChart> dayCharts; // every chart handed to the advert panel
    QStringList symbols;
    int clears = 0;
    bool stale = false;

    // Gives an empty QString for a field that was never set, rather than inserting one as
    // operator[] would.
    QString caption(Field f) const {
        const auto it = captions.find(f);
        return it == captions.end() ? QString() : it->second;
    }
    void setCaption(Field f, const QString& text) override { captions[f] = text; }
    void setArrow(Arrow a) override { arrow = a; }
    void setBackColour(Field f, BackColour c) override { colours[f] = c; }
    // Both vectors grow on every call, so a repeated on or off shows up as two entries.
    void setSoundPicture(bool on) override { soundPictures.push_back(on); }
    void setBusyPointer(bool b) override { busy.push_back(b); }
    void setAdvertMovie(const QString& path) override { movies << path; }
    void setStale(bool s) override { stale = s; }
    void showProgramLogo() override { movies << QStringLiteral("logo"); }
    void showDayChart(const DayChart& chart) override {
        movies << QStringLiteral("chart");
        dayCharts.push_back(chart);
    }
    // Counts the recorded `symbols`, so symbols added and cleared through the fake are counted the
    // same way.
    int symbolCount() const override { return int(symbols.size()); }
    void clearSymbols() override {
        symbols.clear();
        ++clears;
    }
    void addSymbol(const QString& s) override { symbols << s; }
};

struct RecordingSound : SoundPlayer {
    QStringList played;
    void play(const QString& path) override { played << path; }
};

struct RecordingTray : TrayIndicator {
    std::vector<bool> states;
    // Always reports success after recording the state, as if a tray took every change.
    bool SetTrayState(bool connected) override {
        states.push_back(connected);
        return true;
    }
    QString note;
    void SetTrayNote(const QString& n) override { note = n; }
};

} // namespace brivana::test
