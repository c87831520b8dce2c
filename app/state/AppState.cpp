/*
 * Reads the general and level settings from the store it owns and fits the stored layout row to
 * the screen. At destruction it writes the general settings back, unless that was turned off. A
 * DGT device given for one run overrides the port settings in memory only; writeSettings saves the
 * values set aside instead.
 */
#include "app/state/AppState.h"

#include "board/BoardLayout.h"
#include "engine/Level.h"

namespace qm {

CAppState::CAppState(std::unique_ptr<CSettings> settings, Size screenSize)
    : screen(screenSize)
    , m_settings(std::move(settings))
{
    editPosition.setStartPosition();
    loadSettings(*m_settings, general);
    readLevel();
    layoutIndex = selectLayoutIndex(general.boardSize, 0, screen.width, screen.height);
    engineName = general.engineName;
    hashSizeAskedKb = general.hashTableSize;
}

CAppState::~CAppState()
{
    if (m_writeAtExit)
        writeSettings();
}

void CAppState::readLevel()
{
    loadLevel(*m_settings, level);
}

void CAppState::useDgtDeviceForRun(const std::string& device)
{
    // Only the first call sets aside the values that were read, so a later call cannot replace
    // them with run-only ones.
    if (!m_dgtForRun) {
        m_storedDgtPort = general.dgtPort;
        m_storedSerialPorts = general.serialPorts;
        m_dgtForRun = true;
    }
    general.dgtPort = 1;
    general.serialPorts = "COM0:=" + device;
}

void CAppState::writeSettings()
{
    general.boardSize = layoutIndex;
    CGeneralSettings stored = general;
    if (m_dgtForRun) {
        stored.dgtPort = m_storedDgtPort;
        stored.serialPorts = m_storedSerialPorts;
    }
    saveSettings(*m_settings, stored);
}

} // namespace qm
