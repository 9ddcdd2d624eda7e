#include "FilesArea.h"

#include "ComboHelpers.h"
#include "ConnectionArea.h"
#include "ControlValues.h"
#include "LuaUpload.h"
#include "RequestTablesArea.h"
#include "SettingsOrigin.h"
#include "WindowServices.h"
#include "base/Clock.h"
#include "base/RunLog.h"
#include "config/PrepareConfig.h"
#include "files/ConfigDocument.h"
#include "files/ConfigFileLoad.h"
#include "files/ConfigFileSave.h"
#include "files/FrameScript.h"
#include "link/ConverterSession.h"
#include "lua/LuaBuildThread.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QFileInfo>

namespace {

const QString CONFIG_FILTER = QStringLiteral("Config files (*.cfg)");
const QString YAML_FILTER = QStringLiteral("YAML files (*.yml)");

// The dialog's default suffix, for a name typed without one.
QString withSuffix(const QString &path, const QString &suffix)
{
    // "plant" becomes "plant.cfg" and "plant.txt" stays. A name such as "site.v2" stays too, since
    // whatever follows its last dot counts as a suffix.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path;
}

void showFailure(WindowServices &services, const Failure &failure)
{
    services.displayMessage(failure.text.translated(), failure.detail.translated(), ICON_ERROR);
}

} // namespace

FilesArea::FilesArea(Ui_MainWindow &ui, WindowServices &services, const ConnectionArea &connection,
                     RequestTablesArea &tables, SettingsOrigin &origin)
    : m_ui(ui)
    , m_services(services)
    , m_connection(connection)
    , m_tables(tables)
    , m_origin(origin)
{
    m_services.addOperationCheck(this, [this] { return m_luaBuild && m_luaBuild->isRunning(); });
}

// Defined here, where LuaBuildThread is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
FilesArea::~FilesArea() = default;

// Gives a copy of the values, so that later changes to the controls do not reach a save or export
// already under way.
ConfigValues FilesArea::shownValues() const { return controlvalues::configValues(m_ui, m_connection.connectedTo()); }

// A text that gives no number ends the save silently, before the dialog.
bool FilesArea::saveToFile()
{
    const std::optional<nlohmann::json> document = buildConfigDocument(shownValues(), m_services.session().isNBIoT.load());
    if (!document)
        return false;
    const QString chosen = m_services.saveFileName(QCoreApplication::translate("MainWindow", "Save To File"),
                                                   CONFIG_FILTER, FileKind::Configuration,
                                                   suggestedName(QStringLiteral("cfg")));
    if (chosen.isEmpty())
        return false;
    const QString path = withSuffix(chosen, QStringLiteral("cfg"));
    if (const Result<void> saved = saveConfigFile(path, *document); !saved) {
        showFailure(m_services, saved.failure());
        return false;
    }
    m_origin.savedToFile(path);
    return true;
}

bool FilesArea::settleUnsavedEdits(const QString &what)
{
    switch (m_origin.askAboutUnsavedEdits(what)) {
    case SettingsOrigin::Unsaved::Discard:
        return true;
    case SettingsOrigin::Unsaved::Save:
        return saveToFile();
    case SettingsOrigin::Unsaved::Cancel:
        break;
    }
    return false;
}

// The converter's DEVEUI names its file, when a converter has been read.
QString FilesArea::suggestedName(const QString &suffix) const
{
    static const QRegularExpression devEui(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    const QString shown = m_ui.leDevEui->text().trimmed();
    return devEui.match(shown).hasMatch() ? shown + QLatin1Char('.') + suffix : QString();
}

void FilesArea::loadFromFile()
{
    if (!settleUnsavedEdits(QCoreApplication::translate("MainWindow", "loading a file")))
        return;
    const QString path = m_services.openFileName(QCoreApplication::translate("MainWindow", "Load From File"),
                                                 CONFIG_FILTER, FileKind::Configuration);
    if (path.isEmpty())
        return;
    const ConfigLoad load = loadConfigFile(path, shownValues());
    applyLoaded(load);
    // A load that failed halfway leaves a mix of the file and what was shown: edits.
    if (!load.failure)
        m_origin.loadedFromFile(path);
    else
        showFailure(m_services, *load.failure);
}

// Only what the file set reaches the controls: a load that failed halfway
// leaves every later control as it was.
void FilesArea::applyLoaded(const ConfigLoad &load)
{
    const ConfigValues &v = load.values;
    for (const LoadedPart part : load.applied) {
        switch (part) {
        case LoadedPart::UseLua: m_ui.cbUseLua->setCurrentIndex(v.useLuaIndex); break;
        case LoadedPart::Parity: m_ui.cbParity->setCurrentIndex(v.connection.parityIndex); break;
        case LoadedPart::Baudrate:
            m_ui.cbBaudrate->setCurrentIndex(findTextIndexSafely(m_ui.cbBaudrate, v.connection.baudText));
            break;
        case LoadedPart::StopBits:
            // A text that is not among the items gives -1, which leaves the box with nothing
            // selected.
            m_ui.cbStopBits->setCurrentIndex(m_ui.cbStopBits->findText(v.connection.stopBitsText));
            break;
        case LoadedPart::DataBits:
            m_ui.cbDataBits->setCurrentIndex(findTextIndexSafely(m_ui.cbDataBits, v.connection.dataBitsText));
            break;
        case LoadedPart::Timeout: m_ui.sbTimeout->setValue(v.connection.timeoutMs); break;
        case LoadedPart::Retry: m_ui.sbRetry->setValue(v.connection.retries); break;
        case LoadedPart::LuaCode: m_ui.teLuaCode->setPlainText(v.luaCode); break;
        case LoadedPart::Requests:
            // Emptied first, so the file's requests replace the shown ones instead of joining
            // them. The row count read before each insertion is the index of the new last row.
            m_ui.twRequests->setRowCount(0);
            for (const QString &request : v.requests) {
                const int row = m_ui.twRequests->rowCount();
                m_ui.twRequests->insertRow(row);
                m_ui.twRequests->setItem(row, 0, new QTableWidgetItem(request));
            }
            break;
        case LoadedPart::Responses:
            m_ui.twResponses->setRowCount(0);
            for (const ResponseCells &cells : v.responses) {
                const int row = m_ui.twResponses->rowCount();
                // The row has to exist before its cells are set. A missing request number, or one
                // that is not a whole number, becomes 0, while "3" becomes 3. The offset and
                // length go in as the texts they are, and the table takes ownership of the items.
                m_tables.addResponseRow(row, cells.request.value_or(QString()).toInt());
                m_ui.twResponses->setItem(row, 1, new QTableWidgetItem(cells.offset));
                m_ui.twResponses->setItem(row, 2, new QTableWidgetItem(cells.length));
            }
            break;
        case LoadedPart::Period: controlvalues::showTiming(m_ui, v.timing); break;
        case LoadedPart::LoraConfirmed: m_ui.cbLORAConfirmed->setCurrentIndex(v.lora.confirmedIndex); break;
        case LoadedPart::LoraDataRate: m_ui.cbLORADataRate->setCurrentIndex(v.lora.dataRateIndex); break;
        case LoadedPart::LoraAdr: m_ui.cbLORAADR->setCurrentIndex(v.lora.adrIndex); break;
        case LoadedPart::LoraPower:
            m_ui.cbLORAPower->setCurrentIndex(findTextIndexSafely(m_ui.cbLORAPower, v.lora.powerText));
            break;
        case LoadedPart::NbiotIp: m_ui.leNBIOTIPAddress->setText(v.nbiot.ipText); break;
        case LoadedPart::NbiotPort: m_ui.leNBIOTPort->setText(v.nbiot.portText); break;
        case LoadedPart::NbiotProtocol: m_ui.cbNBIOTProtocol->setCurrentIndex(v.nbiot.protocolIndex); break;
        }
    }
}

// The time frame holds the moment of the click. A script in use is compiled
// first, on a worker: an operation of the window like any other, with the
// interface disabled meanwhile. Its failure box ends the export without a dialog.
void FilesArea::saveConfIntoYAML()
{
    if (m_services.operationRunning()) {
        print("YAML export not started: another operation is running");
        return;
    }
    const ConfigValues values = shownValues();
    const Result<PreparedConfig> preparation =
        prepareDataForSaving(values, m_services.session().isNBIoT.load(), wallclock::now());
    if (!preparation) {
        showFailure(m_services, preparation.failure());
        return;
    }
    const PreparedConfig prepared = preparation.value();
    if (!usesLua(prepared)) {
        writeFrameScript(prepared, values, {});
        return;
    }
    m_luaBuild = std::make_unique<LuaBuildThread>(
        LuaBuildInput{values.luaCode, m_services.session().isNBIoT.load(), true, LuaUpload::compiler()});
    m_services.showReports(this, m_luaBuild.get());
    connect(m_luaBuild.get(), &LuaBuildThread::built, this,
            [this, prepared, values](const LuaBuild &build) { luaDryRunEnded(prepared, values, build); },
            Qt::QueuedConnection);
    m_services.interface().enableGUI(false, false);
    m_services.setProgress(0);
    m_luaBuild->start();
}

// The interface comes back only where the line still is.
void FilesArea::luaDryRunEnded(const PreparedConfig &prepared, const ConfigValues &values, const LuaBuild &build)
{
    m_services.setProgress(100);
    if (!m_connection.connectedTo().isEmpty())
        m_services.interface().enableGUI(true, false);
    m_services.setStatusLabel(UiText());
    if (build.refusal)
        showFailure(m_services, *build.refusal);
    if (build.succeeded())
        writeFrameScript(prepared, values, build.dryRunList);
}

void FilesArea::writeFrameScript(const PreparedConfig &prepared, const ConfigValues &values,
                                 const QStringList &luaItems)
{
    const ConverterSession &session = m_services.session();
    const Result<std::optional<QByteArray>> script = frameScriptText(
        prepared, values, session.busVariant.load(), session.useOnlyLua.load(), session.isNBIoT.load(), luaItems);
    if (!script) {
        showFailure(m_services, script.failure());
        return;
    }
    const std::optional<QByteArray> &text = script.value();
    if (!text)
        return;
    const QString chosen = m_services.saveFileName(
        QCoreApplication::translate("MainWindow", "Export configuration to YAML"), YAML_FILTER,
        FileKind::FrameScript, suggestedName(QStringLiteral("yml")));
    if (chosen.isEmpty())
        return;
    if (const Result<void> saved = saveFrameScript(withSuffix(chosen, QStringLiteral("yml")), *text); !saved)
        showFailure(m_services, saved.failure());
}
