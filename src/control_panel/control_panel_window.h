#pragma once
// The control panel window: the quote source, the watch list and the alert
// sound, edited in a modal dialog that is built anew at every opening.
#include "control_panel/control_panel.h"

#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace brivana {

struct AppState;
struct Services;

class ControlPanelWindow : public QDialog, private ControlPanelView {
    Q_DECLARE_TR_FUNCTIONS(ControlPanelWindow)

  public:
    // Builds the window and runs its opening sequence (skin, lists, details,
    // sound setting).
    ControlPanelWindow(AppState& state, Services& services, QWidget* parent = nullptr);
    ~ControlPanelWindow() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void ApplySkin();
    void sourceList_Click(int index);
    void countryList_Click();
    void lookUpButton_Click();
    void addButton_Click();
    void deleteButton_Click();
    void saveButton_Click();
    void watchList_ItemClick(QTreeWidgetItem* item);
    void soundSwitch_Click(int index);

    // ControlPanelView
    void addCountries(const QStringList& countries) override;
    int countryCount() const override;
    void selectCountry(int index) override;
    QString countryText() const override;
    void setExchanges(const QStringList& exchanges) override;
    QString exchangeText() const override;
    QString typedSymbol() const override;
    void setTypedSymbol(const QString& symbol) override;
    void setLookedUpMarket(const QString& market) override;
    void setLookedUpName(const QString& name) override;
    QString lookedUpName() const override;
    QString lookedUpMarket() const override;
    void setBusy(bool busy) override;
    void setSourceChoices(const QStringList& entries) override;
    void selectSource(int index) override;
    void setSourceNote(const QString& note) override;
    void setWatchList(const std::vector<WatchEntry>& entries, int selected) override;
    std::optional<QString> selectedEntry() const override;
    void showDetails(const WatchEntry& details) override;
    QString shownSymbol() const override;
    QString bottomText() const override;
    QString topText() const override;
    QLocale numberLocale() const override;
    void setSoundChoices(const QStringList& files) override;
    void setSoundOn(bool on) override;
    bool soundOn() const override;
    void selectSound(int index) override;
    QString soundText() const override;

    AppState& state_;
    QWidget* sourceSection = nullptr;
    QComboBox* sourceList = nullptr;
    QLabel* sourceNote = nullptr;
    QGroupBox* findSymbolGroup = nullptr;
    QGroupBox* watchListGroup = nullptr;
    QComboBox* countryList = nullptr;
    QComboBox* exchangeList = nullptr;
    QLineEdit* symbolBox = nullptr;
    QPushButton* lookUpButton = nullptr;
    QPushButton* addButton = nullptr;
    QLabel* foundName = nullptr;
    QLabel* foundMarket = nullptr;
    QTreeWidget* watchList = nullptr;
    QLabel* detailSymbol = nullptr;
    QLabel* detailName = nullptr;
    QLabel* detailMarket = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QLineEdit* bottomThreshold = nullptr;
    QLineEdit* topThreshold = nullptr;
    QButtonGroup* soundSwitch = nullptr;
    QComboBox* soundList = nullptr;
    bool filling_ = false; // the program is refilling the watch list
    std::unique_ptr<ControlPanel> logic_;
};

// Opens the control panel modally over the banner and returns when the user
// has closed it. The banner's timer keeps ticking meanwhile.
// `opened` hears of the panel once it is made.
void OpenControlPanel(AppState& state, Services& services, QWidget* banner,
                      const std::function<void(QWidget*)>& opened = {});

} // namespace brivana
