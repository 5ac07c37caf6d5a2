// "Files > Import Weather...": the import dialog (importweather.h), a report of what was
// written, and the new driver file as the main window's driver file, so that the next run uses
// it.
#pragma once

#include <QObject>
#include <memory>
#include <string>

class QAction;
class QMenu;

namespace tesmo {

class DesktopApp;
class TFmImportWeather;
struct WeatherImportReport;

class ImportWeatherAction : public QObject {
    Q_OBJECT

  public:
    // Adds the item "Import Weather..." (object name MIImportWeather) to the end of `menu`; the
    // action belongs to the menu.
    ImportWeatherAction(DesktopApp& app, QMenu* menu);
    ~ImportWeatherAction() override;

    QAction* Item() const { return item_; }
    // The dialog, made on first use and kept, so that a second import starts from the first's
    // entries.
    TFmImportWeather& Dialog();

    // What the item does: the dialog; after an import, the report and the new driver file.
    void Trigger();

  private:
    void ShowReport(const WeatherImportReport& report);
    void TakeDriverFile(const std::string& fileName);

    DesktopApp& app_;
    QAction* item_;
    std::unique_ptr<TFmImportWeather> dialog_;
};

}  // namespace tesmo
