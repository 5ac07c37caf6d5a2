// The "Import Weather" dialog: a daily weather file (Daymet single-pixel CSV or a plain daily
// CSV) made into a driver file and its site description, with the choices `tesmo-cli drivers
// import` offers: the format, the headings and rows of a plain CSV, the period, the site's
// location, CO2, N deposition and what to do with missing values. "Import" writes the files
// and closes the dialog; a problem is shown and the dialog stays open with every entry, so the
// user can put it right.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "sitedata/weatherimport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tesmo {

class IUiMessages;

class TFmImportWeather : public QDialog {
    Q_OBJECT

  public:
    // `initialDir` is where the file dialogs open.
    TFmImportWeather(IUiMessages& messages, std::string initialDir, QWidget* parent = nullptr);
    ~TFmImportWeather() override;

    // The request the entries make. Raises Exception naming the entry that is empty where it
    // may not be, or is not a number or a date.
    WeatherImportRequest Request() const;

    // What the last import did; empty until one succeeded.
    const std::optional<WeatherImportReport>& Report() const { return report_; }

    // --- handlers ------------------------------------------------------------------------
    void BtnBrowseWeatherClick();
    void BtnBrowseCo2Click();
    void BtnBrowseDriverClick();
    // Imports; closes the dialog when the files are written, shows the problem otherwise.
    void BtnImportClick();
    void UpdateControls();

    // --- controls ------------------------------------------------------------------------
    QLineEdit* EdWeatherFile = nullptr;
    QPushButton* BtnBrowseWeather = nullptr;
    QComboBox* CbFormat = nullptr;  // recognised, Daymet, plain CSV
    QLineEdit* EdColumns = nullptr;
    QLineEdit* EdWhere = nullptr;
    QLineEdit* EdFrom = nullptr;
    QLineEdit* EdTo = nullptr;
    QLineEdit* EdLatitude = nullptr;
    QLineEdit* EdLongitude = nullptr;
    QComboBox* CbKrs = nullptr;  // interior 0.16, coastal 0.19
    QRadioButton* RbCo2Bundled = nullptr;
    QRadioButton* RbCo2Constant = nullptr;
    QRadioButton* RbCo2File = nullptr;
    QLineEdit* EdCo2Ppm = nullptr;
    QLineEdit* EdCo2File = nullptr;
    QPushButton* BtnBrowseCo2 = nullptr;
    QLineEdit* EdNdep = nullptr;
    QLineEdit* EdNh4Share = nullptr;
    QSpinBox* SeMaxGap = nullptr;
    QComboBox* CbMissingPrcp = nullptr;  // refuse, dry day
    QLineEdit* EdDriverFile = nullptr;
    QPushButton* BtnBrowseDriver = nullptr;
    QLabel* LbSiteFile = nullptr;
    QPushButton* BtnImport = nullptr;
    QPushButton* BtnCancel = nullptr;

  private:
    void BuildControls();

    IUiMessages& messages_;
    std::string initialDir_;
    std::string confirmedDriverFile_;  // replacing it was agreed in the save dialog
    std::optional<WeatherImportReport> report_;
};

}  // namespace tesmo
