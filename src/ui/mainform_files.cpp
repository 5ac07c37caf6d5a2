// The main window's file handlers: choosing, creating, reading and saving the parameter file,
// choosing or creating the driver file, naming the output file, and leaving the program.
#include <QApplication>
#include <QLineEdit>
#include <filesystem>

#include "fileio/driverfile.h"
#include "fileio/paramfile.h"
#include "ui/desktopapp.h"
#include "ui/filedialogs.h"
#include "ui/mainform.h"

namespace tesmo {

namespace {

// Only a regular file counts: a directory or an inaccessible path gives false through `ec` rather
// than an exception.
bool FileExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

// Reads into copies of the tables and takes them only when the whole file was read, so that a
// damaged file leaves the current values as they were.
bool TMainForm::ReadParamFileKeepingValues(const std::string& fileName) {
    DesktopSession& m = app_.session();
    ParameterTable par = m.par;
    statearray stat = m.stat;
    double residual = m_.Residual;
    ReadParamFile(fileName, m.ModelDef.NumParameters, par, m.ModelDef.NumStates, stat, residual);
    // Reached only when ReadParamFile returns. If it throws, the session's tables and residual are
    // left as they were.
    m.par = par;
    m.stat = stat;
    m_.Residual = residual;
    m.ParamsModified = false;
    return true;
}

void TMainForm::WriteParamFileNamed(const std::string& fileName) {
    DesktopSession& m = app_.session();
    WriteParamFile(fileName, m.ModelDef.NumParameters, m.par, m.ModelDef.NumStates, m.stat,
                   m_.Residual);
    // Cleared only after the write returns, so a failed write keeps the modified mark.
    m.ParamsModified = false;
}

void TMainForm::ChooseParamFile(QObject* sender) {
    const std::string old = m_.ParamFileName;
    if (sender == ParamBox) {
        m_.ParamFileName = ParamBox->text().toStdString();
    } else if (m_.Interactive) {
        if (auto chosen = app_.Messages().OpenFileName(DlgOpenParam(initialDir_, m_.ParamFileName)))
            m_.ParamFileName = *chosen;
    }
    // In batch mode the file is processed even when the name is unchanged. An interactive choice
    // of the same name does nothing but refresh.
    if ((m_.ParamFileName != old || !m_.Interactive) && !m_.ParamFileName.empty()) {
        try {
            if (!FileExists(m_.ParamFileName)) {
                // A name with no file behind it is created at once from the current values.
                WriteParamFileNamed(m_.ParamFileName);
                m_.NewParamFile = true;
            } else {
                const bool replace =
                    old.empty() ||
                    app_.Messages().ShowMessage(
                        MsgKind::Confirmation,
                        "Replace current values with those in file, " + m_.ParamFileName + " ?",
                        MsgButtons::YesNo) == MsgResult::Yes;
                if (replace) {
                    ReadParamFileKeepingValues(m_.ParamFileName);
                    m_.NewParamFile = false;
                } else {
                    m_.ParamFileName = old;
                }
            }
        } catch (...) {
            m_.ParamFileName = old;
            ParamBox->setText(QString::fromStdString(m_.ParamFileName));
            throw;
        }
        // Also reached when the user declined the replacement.
        m_.OutputCurrent = false;
        m_.RunReady = false;
    }
    UpdateMainForm();
}

void TMainForm::ChooseDriver(QObject* sender) {
    DesktopSession& m = app_.session();
    const std::string old = m_.DriverFileName;
    if (sender == DriverBox) {
        m_.DriverFileName = DriverBox->text().toStdString();
    } else if (auto chosen =
                   app_.Messages().OpenFileName(DlgOpenDriver(initialDir_, m_.DriverFileName))) {
        m_.DriverFileName = *chosen;
    }
    if (m_.DriverFileName != old) {
        // A new driver file starts as one row at PresentTime with every driver zero. The loop runs
        // 1 to NumDrivers, so index 0 of `drive` is not set.
        if (!m_.DriverFileName.empty() && !FileExists(m_.DriverFileName)) {
            const int n = m.ModelDef.NumDrivers;
            for (int i = 1; i <= n; ++i)
                m.drive[i].value = 0.0;
            try {
                DriverFileWriter writer(m_.DriverFileName);
                writer.WriteRow(m.PresentTime, m.drive);
                writer.Close();
            } catch (...) {
                // A driver file that could not be made is not taken as the current one.
                m_.DriverFileName = old;
                DriverBox->setText(QString::fromStdString(m_.DriverFileName));
                throw;
            }
            m_.NewDriverFile = true;
        } else if (!m_.DriverFileName.empty()) {
            m_.NewDriverFile = false;
        }
        m_.RunReady = false;
        m_.OutputCurrent = false;
    }
    UpdateMainForm();
}

void TMainForm::ChooseOutputFile(QObject* sender) {
    const std::string old = m_.OutFileName;
    if (sender == OutputBox) {
        m_.OutFileName = OutputBox->text().toStdString();
    } else if (auto chosen =
                   app_.Messages().SaveFileName(DlgSaveOutput(initialDir_, m_.OutFileName))) {
        m_.OutFileName = *chosen;
    }
    // Leaving the box (or the dialog) with the same name keeps the last run's output current.
    if (m_.OutFileName == old && !old.empty()) {
        UpdateMainForm();
        return;
    }
    m_.OutputCurrent = false;
    m_.RunReady = false;
    UpdateMainForm();
}

void TMainForm::MISaveParamClick() {
    // Overwrites the current file under its own name. The beep confirms the save, and there is no
    // dialog.
    WriteParamFileNamed(m_.ParamFileName);
    m_.OutputCurrent = false;
    m_.NewParamFile = false;
    UpdateMainForm();
    QApplication::beep();
}

void TMainForm::MISaveAsParamClick() {
    const auto chosen = app_.Messages().SaveFileName(DlgSaveParam(initialDir_, m_.ParamFileName));
    if (!chosen) return;
    // The name changes only once the file is written, so a failed save keeps the old one.
    WriteParamFileNamed(*chosen);
    m_.ParamFileName = *chosen;
    m_.NewParamFile = false;
    m_.RunReady = false;
    m_.OutputCurrent = false;
    UpdateMainForm();
}

void TMainForm::MIExitClick() {
    // No prompt when there are no unsaved changes.
    if (app_.session().ParamsModified) {
        const MsgResult answer = app_.Messages().ShowMessage(
            MsgKind::Confirmation, "Save parameter file before exiting?", MsgButtons::YesNoCancel);
        if (answer == MsgResult::Cancel) return;
        if (answer == MsgResult::Yes) {
            // Always asks for a name, even when a parameter file is already set. Cancelling this
            // dialog cancels the exit.
            const auto chosen =
                app_.Messages().SaveFileName(DlgSaveParam(initialDir_, m_.ParamFileName));
            if (!chosen) return;
            WriteParamFileNamed(*chosen);
        }
    }
    // Goes through closeEvent, which refuses while a run is in progress.
    close();
}

void TMainForm::MIViewOutFileClick() {
    if (!app_.FmDisplayData) return;
    const auto chosen = app_.Messages().OpenFileName(DlgOpenOutput(initialDir_, ""));
    if (!chosen) return;
    // An empty choice keeps the display's previous file, but the reload and current marks still
    // apply.
    if (!chosen->empty()) app_.FmDisplayData->SetOutputFileName(*chosen);
    app_.FmDisplayData->SetNeedsReload(true);
    m_.OutputCurrent = true;
    UpdateMainForm();
}

}  // namespace tesmo
