/*
 * Loads a mission and keeps what the race shares across the game: standings (finishers, race
 * order, rally times), the navigation path, the offered video modes and the key table. loadMission
 * clears the last mission, reads mission.xml through CMissionReader, hands paths from
 * waypoints.xml to the computer cars, then builds the race order. loadSettings reads the settings
 * file and records a damaged or refused one, so that saveSettings moves it aside as .bad before
 * its first write. setEngine must come before loadMission, saveSettings and findPressedKey,
 * because those use the engine.
 */
#include "core/CGameData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/CSound.h"
#include "audio/CSoundManager.h"
#include "core/CGameEngine.h"
#include "core/CSettingsWriter.h"
#include "core/CTranslation.h"
#include "core/RaceOrder.h"
#include "core/SGameSettings.h"
#include "core/SKeyEntry.h"
#include "core/WorldLimits.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopSize.h"
#include "platform/RegularFile.h"
#include "race/CAIControllerPack.h"
#include "race/PathCheck.h"
#include "race/CWaypoint.h"
#include "world/CEntityManager.h"
#include "world/CMissionReader.h"
#include "world/CVehicleEntity.h"

using namespace irr;

namespace {

// The progress level is stored as one of these codes, so a glance at the file does not tell it.
const char* const kProgressCodes[8] = {"qWz517", "Pkm208", "Ynv643", "GuR085",
                                       "TbW372", "Hsx759", "VoJ126", "Lqe490"};

// The settings a value of the file may take; any other value (or a text that is no number)
// gives the default, with a warning naming the file.
struct SSettingRange { const char* element; long long low, high, step; };
// Bits accepts only 16, 24 and 32, which is the range 16..32 in steps of 8. For example "20" is in
// range, but 20 % 8 is 4, so the default is used.
const SSettingRange kBitsRange = {"Bits", 16, 32, 8};
const SSettingRange kShadowsRange = {"Shadows", 0, 2, 1};
// Index 0 is used for Music and index 1 for Environment.
const SSettingRange kVolumeRange[2] = {{"Music", 0, 100, 1}, {"Environment", 0, 100, 1}};

// Returns the base-10 number in text when it lies within [low, high] and is a multiple of step;
// otherwise it warns and returns fallback. A null text counts as empty. strtoll skips leading
// spaces and takes a sign, so " 24" passes, while "24 " fails because end stops short of the
// terminator.
s32 settingInRange(const std::string& file, const SSettingRange& range, const char* text, s32 fallback)
{
    const std::string value = text ? text : "";
    char* end = nullptr;
    errno = 0;
    // For empty text strtoll is not called and end stays null, so isNumber is false.
    const long long number = value.empty() ? 0 : std::strtoll(value.c_str(), &end, 10);
    // errno is nonzero when strtoll overflows, so a huge digit string is refused rather than
    // clamped.
    const bool isNumber = !value.empty() && end && *end == '\0' && errno == 0;
    if (isNumber && number >= range.low && number <= range.high && number % range.step == 0)
        return static_cast<s32>(number);
    std::printf("Warning: %s: %s value \"%s\" is not one the game can use; the default %d is used\n",
                file.c_str(), range.element, value.c_str(), fallback);
    return fallback;
}

// No screen the game can open is wider or taller than this.
const long long kMaxScreenSide = 16384;

// One side of a Resolution: a whole number of pixels that some screen could have.
bool readScreenSide(const char* text, u32& side)
{
    const std::string value = text ? text : "";
    char* end = nullptr;
    errno = 0;
    const long long number = value.empty() ? 0 : std::strtoll(value.c_str(), &end, 10);
    // Fails on empty text, trailing characters, overflow, or a value outside 1..16384, and leaves
    // side untouched. For example "1920" gives 1920, while "1920px" and "0" are refused.
    if (value.empty() || !end || *end != '\0' || errno != 0 || number < 1 || number > kMaxScreenSide)
        return false;
    side = static_cast<u32>(number);
    return true;
}

// The settings file's text handed to the XML reader from memory.
class CSettingsText : public io::IFileReadCallBack {
public:
    // Keeps only a reference, so the string must outlive every read; loadSettings deletes its
    // reader before its local text goes out of scope.
    explicit CSettingsText(const std::string& text) : text(text), at(0) {}
    int read(void* buffer, int sizeToRead) override
    {
        // Copies no more than what remains, so at never passes text.size(). Once everything is
        // read it returns 0, which ends the XML reader's input. A negative request reads nothing.
        const size_t n = std::min(text.size() - at, static_cast<size_t>(sizeToRead < 0 ? 0 : sizeToRead));
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return static_cast<int>(n);
    }
    // This is the whole text's size, not what remains to be read.
    long getSize() const override { return static_cast<long>(text.size()); }

private:
    const std::string& text;
    size_t at;
};

// Gives null for a negative index or one past the end, so each getter built on it returns null
// instead of reading outside the list.
template <class T>
T* entryAt(const std::vector<T*>& list, s32 index)
{
    if (index < 0 || index >= static_cast<s32>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(index)];
}

} // namespace

// texts may be null. The video modes and the key table are built here, so loadSettings can look up
// keys and modes right after construction.
CGameData::CGameData(CTranslation* texts)
    : selectedMission("Null"), loadedMission("Null"), raceType(0), racePhase(0), raceStartTime(0),
      finishTime(0), laps(0), shadowType(0), currentVideoMode(0), desktopSize(0, 0),
      resolutionReset(false), settingsFileRefused(false), engine(nullptr), texts(texts)
{
    buildVideoModes();
    buildKeyTable();
}

// Keys and navigation points are owned and deleted here. Finishers and race order only point at
// vehicles, which are not deleted here.
CGameData::~CGameData()
{
    for (SKeyEntry* key : keys)
        delete key;
    clearNavigation();
}

void CGameData::buildVideoModes()
{
    // A null-driver device is opened only to read the mode list and the desktop size, and is
    // dropped at the end.
    IrrlichtDevice* probe = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480), 16,
                                         false, false, false, nullptr);
    if (probe) {
        video::IVideoModeList* modes = probe->getVideoModeList();
        for (s32 i = 0; i < modes->getVideoModeCount(); ++i) {
            const s32 depth = modes->getVideoModeDepth(i);
            // Only 24- and 32-bit modes are offered.
            if (depth == 32 || depth == 24)
                videoModes.push_back(modes->getVideoModeResolution(i));
        }
        desktopSize = modes->getDesktopResolution();
    }
    // Without a display extension the engine lists nothing; ask the X display itself.
    if (videoModes.empty() || desktopSize.Width == 0 || desktopSize.Height == 0)
        desktopSize = queryDesktopSize();
    for (const core::dimension2d<u32>& mode : videoModes) {
        // Prints each offered mode and marks the one equal to the desktop size.
        std::printf("Width: %u Height: %u%s\n", mode.Width, mode.Height,
                    mode == desktopSize ? " (Desktop)" : "");
    }
    if (probe)
        probe->drop();
}

void CGameData::buildKeyTable()
{
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUWXYZ"; // no V
    // The key code is the letter's character value, and the name is "KEY_KEY_" plus the letter.
    // For example 'W' gives "KEY_KEY_W", which loadSettings looks up as the default forward key.
    for (const char* letter = letters; *letter; ++letter) {
        keys.push_back(new SKeyEntry(static_cast<EKEY_CODE>(*letter), std::string("KEY_KEY_") + *letter,
                                     std::wstring(1, static_cast<wchar_t>(*letter))));
    }
    struct SArrow { EKEY_CODE code; const char* name; int text; };
    // The arrow keys take their shown names from translation entries 34 to 37. Without
    // translations they are empty.
    const SArrow arrows[4] = {{KEY_UP, "KEY_UP", 34}, {KEY_DOWN, "KEY_DOWN", 35},
                              {KEY_LEFT, "KEY_LEFT", 36}, {KEY_RIGHT, "KEY_RIGHT", 37}};
    // Arrows come after the letters, so findPressedKey reports a letter first when both are down.
    for (const SArrow& arrow : arrows)
        keys.push_back(new SKeyEntry(arrow.code, arrow.name, texts ? texts->texts[arrow.text] : L""));
}

// Must be set before loadMission, the waypoint loaders, saveSettings and findPressedKey, since
// those use the engine.
void CGameData::setEngine(CGameEngine* value) { engine = value; }

bool CGameData::loadMission(const char* missionDir, CEntityManager* entities,
                            CSoundManager* sounds, SGameSettings* settings)
{
    // The folder is joined directly to file names, so it must end with a separator:
    // "missions/m01/" gives "missions/m01/mission.xml". loadedMission records the folder even when
    // loading fails.
    const std::string folder = missionDir ? missionDir : "";
    selectedMission = "Null";
    loadedMission = folder;

    // Nothing of the last mission may stay behind: entities, standings, rules, paths.
    entities->clear();
    finishers.clear();
    raceOrder.clear();
    rallyTimes.clear();
    raceType = 0;
    laps = 0;
    clearNavigation();
    shadowType = 0;

    {
        // The reader lives in its own scope, so it is destroyed before the paths are shared out.
        CMissionReader reader(this, entities, sounds, settings, engine);
        if (!reader.read(folder + "mission.xml")) {
            std::printf("ERROR: mission.xml not found!\n");
            return false;
        }
        // The race has nobody to follow, to time or to place without the player's car.
        if (!reader.hasPlayer()) {
            std::printf("ERROR: %smission.xml has no player's car (a vehicle with its own "
                        "\"Manual\" controller)!\n", folder.c_str());
            entities->clear();
            return false;
        }
    }

    // Paths are handed out after the vehicles exist, because each computer car's controller pack
    // receives one. A missing waypoints.xml only prints an error, and the load still succeeds.
    shareWaypoints(folder + "waypoints.xml", entities);

    // The race order is built after reading, so it holds only vehicles built from this mission.
    buildRaceOrder(entities);
    sortRallyTimes();
    racePhase = 0;
    // The start time is the engine timer's milliseconds as a float; engine must not be null here.
    raceStartTime = static_cast<f32>(engine->getDevice()->getTimer()->getTime());

    // sounds may be null. Otherwise the current track stops, a random one is picked, and it starts
    // playing.
    if (sounds) {
        if (CSound* track = sounds->getCurrentTrack())
            track->setState(ESS_STOPPED);
        sounds->pickRandomTrack();
        if (CSound* track = sounds->getCurrentTrack())
            track->setState(ESS_PLAYING_RELATIVE);
    }

    // The pause bookkeeping starts from zero for the new race.
    engine->pauseStartTime = 0;
    engine->pausedTime = 0;
    return true;
}

void CGameData::shareWaypoints(const std::string& file, CEntityManager* entities)
{
    io::IXMLReader* reader = CMissionReader::openXML(engine, file);
    if (!reader) {
        std::printf("ERROR: waypoints.xml not found!\n");
        return;
    }
    std::vector<std::string> paths;
    // Each Waypoints element contributes its Path attribute, in file order; duplicates are kept.
    while (reader->read()) {
        if (reader->getNodeType() == io::EXN_ELEMENT &&
            core::stringw(L"Waypoints") == reader->getNodeName())
            paths.push_back(core::stringc(reader->getAttributeValueSafe(L"Path")).c_str());
    }
    reader->drop();

    // The first computer cars get different paths in random order; once every path is taken,
    // further cars draw any path.
    const size_t n = paths.size();
    // With no path listed, one warning is printed, and only when some car is not manually driven.
    if (n == 0) {
        for (s32 i = 0; i < entities->getVehicleCount(); ++i) {
            CControllerPack* controller = entities->getVehicle(i)->getControllerPack();
            if (controller && !controller->isManual()) {
                std::printf("Warning: %s names no path; the computer cars have none to follow\n",
                            file.c_str());
                break;
            }
        }
        return;
    }
    std::vector<bool> taken(n, false);
    size_t assigned = 0;
    for (s32 i = 0; i < entities->getVehicleCount(); ++i) {
        CVehicleEntity* vehicle = entities->getVehicle(i);
        CControllerPack* controller = vehicle->getControllerPack();
        // A car that could not be built never drives: it must not take a path from another.
        if (vehicle->getId() < 0 || !controller || controller->isManual())
            continue;
        // Example with 2 paths and 3 computer cars: the first two cars redraw until they find an
        // untaken index, so they get both paths in random order. For the third car assigned equals
        // n, so it keeps its first draw, which may be either path.
        size_t r = static_cast<size_t>(std::rand()) % n;
        while (assigned < n && taken[r])
            r = static_cast<size_t>(std::rand()) % n;
        if (assigned < n)
            taken[r] = true;
        loadWaypoints(paths[r].c_str(), controller);
        ++assigned;
    }
}

// Reads the Waypoint elements' X, Y, Z in order. With no target the points are appended to the
// navigation path. With a computer controller the path is checked and handed over as X/Z pairs.
// Any other target reads the file and drops the points. Returns false only when the file does not
// open.
bool CGameData::loadWaypoints(const char* file, CControllerPack* target)
{
    io::IXMLReader* reader = CMissionReader::openXML(engine, file ? file : "");
    if (!reader) {
        std::printf("ERROR: Waypoints file not found!\n");
        return false;
    }
    // A car that is not a computer car has no use for a path.
    CAIControllerPack* ai = dynamic_cast<CAIControllerPack*>(target);
    std::vector<core::vector3df> points;
    while (reader->read()) {
        if (reader->getNodeType() != io::EXN_ELEMENT ||
            core::stringw(L"Waypoint") != reader->getNodeName())
            continue;
        const core::vector3df point(reader->getAttributeValueAsFloat(L"X"),
                                    reader->getAttributeValueAsFloat(L"Y"),
                                    reader->getAttributeValueAsFloat(L"Z"));
        // Non-finite points are dropped; the rest keep their order.
        if (!std::isfinite(point.X) || !std::isfinite(point.Y) || !std::isfinite(point.Z)) {
            std::printf("Warning: %s holds a waypoint that is not a finite point; it is left out\n", file);
            continue;
        }
        // A point beyond worldlimits::kFarthest on any axis is dropped.
        if (std::fabs(point.X) > worldlimits::kFarthest || std::fabs(point.Y) > worldlimits::kFarthest ||
            std::fabs(point.Z) > worldlimits::kFarthest) {
            std::printf("Warning: %s holds a waypoint beyond any world; it is left out\n", file);
            continue;
        }
        points.push_back(point);
    }
    reader->drop();
    if (!target) {
        // Points are appended, not replaced; loadMission clears the navigation path before
        // reading.
        for (const core::vector3df& point : points)
            navigation.push_back(new CWaypoint(point.X, point.Y, point.Z));
        // A path is followed from one point to the next: fewer than two is no path at all.
        if (points.size() < 2)
            std::printf("Warning: %s holds %d waypoint%s; a path needs two at least\n", file,
                        static_cast<int>(points.size()), points.size() == 1 ? "" : "s");
    } else if (ai) {
        std::vector<core::vector2df> path;
        for (const core::vector3df& point : points)
            path.push_back(core::vector2df(point.X, point.Z));
        // pathFault judges the candidate path against the navigation path. Empty text means the
        // path is accepted; otherwise the text is printed after the file name.
        const std::string fault = pathFault(path, navigation);
        // The navigation path is put in its place only when it has two points or more; otherwise
        // the faulty path is kept.
        if (!fault.empty() && navigation.size() >= 2) {
            // The navigation path runs along the middle of the track: slower than a racing line,
            // but the car finishes.
            std::printf("Warning: %s %s; the computer car follows the navigation path instead\n",
                        file, fault.c_str());
            path.clear();
            for (const CWaypoint* point : navigation)
                path.push_back(core::vector2df(point->getX(), point->getZ()));
        } else if (!fault.empty()) {
            std::printf("Warning: %s %s, and the mission has no navigation path in its place\n", file,
                        fault.c_str());
        }
        // Each 2-D point becomes a CWaypoint whose second coordinate is the world Z.
        for (const core::vector2df& point : path)
            ai->addWaypoint(new CWaypoint(point.X, point.Y));
    }
    return true;
}

void CGameData::setSelectedMission(const std::string& folder) { selectedMission = folder; }
std::string CGameData::getSelectedMission() { return selectedMission; }
std::string CGameData::getLoadedMission() { return loadedMission; }

// A vehicle already marked finished is ignored, so each vehicle appears once and the list keeps
// the order of the calls.
void CGameData::addFinisher(CVehicleEntity* vehicle)
{
    if (vehicle->isFinished())
        return;
    vehicle->setFinished(true);
    finishers.push_back(vehicle);
}

CVehicleEntity* CGameData::getFinisher(s32 index) { return entryAt(finishers, index); }
s32 CGameData::getFinisherCount() { return static_cast<s32>(finishers.size()); }

void CGameData::addRallyTime(s32 milliseconds) { rallyTimes.push_back(milliseconds); }

// Returns 0 for an index outside the list.
s32 CGameData::getRallyTime(s32 index)
{
    if (index < 0 || index >= static_cast<s32>(rallyTimes.size()))
        return 0;
    return rallyTimes[static_cast<size_t>(index)];
}

s32 CGameData::getRallyTimeCount() { return static_cast<s32>(rallyTimes.size()); }
// Sorts in ascending order, so index 0 is the fastest time.
void CGameData::sortRallyTimes() { std::sort(rallyTimes.begin(), rallyTimes.end()); }

// Returns the 0-based index of the last time equal to time, or the count when none is equal. For
// example, with {40, 50, 50, 60}, time 50 gives 2 and time 55 gives 4.
u32 CGameData::getRallyPlace(s32 time)
{
    sortRallyTimes();
    // The last equal time: a player who only equals a reference time is placed behind it.
    u32 place = static_cast<u32>(rallyTimes.size());
    for (size_t i = 0; i < rallyTimes.size(); ++i) {
        if (rallyTimes[i] == time)
            place = static_cast<u32>(i);
    }
    return place;
}

s32 CGameData::getRaceType() { return raceType; }
void CGameData::setRaceType(s32 type) { raceType = type; }
s32 CGameData::getRacePhase() { return racePhase; }
void CGameData::setRacePhase(s32 phase) { racePhase = phase; }
f32 CGameData::getRaceStartTime() { return raceStartTime; }
void CGameData::setRaceStartTime(f32 time) { raceStartTime = time; }
f32 CGameData::getFinishTime() { return finishTime; }
void CGameData::setFinishTime(f32 time) { finishTime = time; }
s32 CGameData::getLaps() { return laps; }
void CGameData::setLaps(s32 value) { laps = value; }

// Takes ownership of the point; clearNavigation deletes it.
void CGameData::addNavigationPoint(CWaypoint* point) { navigation.push_back(point); }
CWaypoint* CGameData::getNavigationPoint(s32 index) { return entryAt(navigation, index); }
s32 CGameData::getNavigationPointCount() { return static_cast<s32>(navigation.size()); }

// Deletes the owned points; both loadMission and the destructor call this.
void CGameData::clearNavigation()
{
    for (CWaypoint* point : navigation)
        delete point;
    navigation.clear();
}

// Vehicles with a negative id are left out; the list only points at vehicles and owns none.
void CGameData::buildRaceOrder(CEntityManager* entities)
{
    raceOrder.clear();
    // A car that could not be built is not in the race.
    for (s32 i = 0; i < entities->getVehicleCount(); ++i) {
        if (entities->getVehicle(i)->getId() >= 0)
            raceOrder.push_back(entities->getVehicle(i));
    }
}

void CGameData::sortRaceOrder() { sortRaceOrderEntries(raceOrder); }
CVehicleEntity* CGameData::getRaceOrderEntry(s32 index) { return entryAt(raceOrder, index); }

s32 CGameData::getShadowType() { return shadowType; }
void CGameData::setShadowType(s32 type) { shadowType = type; }

// An index past the list, which includes the case of an empty list, falls back to the desktop
// size.
core::dimension2d<u32> CGameData::getCurrentVideoMode()
{
    // With no mode listed the desktop is the only size we know the screen can show.
    if (currentVideoMode >= videoModes.size())
        return desktopSize;
    return videoModes[currentVideoMode];
}

void CGameData::nextVideoMode()
{
    if (videoModes.empty())
        return;
    // Wraps around: with 3 modes, index 2 is followed by 0.
    currentVideoMode = currentVideoMode + 1 < videoModes.size() ? currentVideoMode + 1 : 0;
}

u32 CGameData::getVideoModeCount() const { return static_cast<u32>(videoModes.size()); }

bool CGameData::isResolutionReset() { return resolutionReset; }

// A linear search by name; returns null for a name no entry has, such as an unknown key name in
// the settings file.
SKeyEntry* CGameData::findKeyByName(const std::string& name)
{
    for (SKeyEntry* key : keys) {
        if (key->getName() == name)
            return key;
    }
    return nullptr;
}

// Reports the first pressed entry in table order; key is left unchanged when false is returned.
bool CGameData::findPressedKey(SKeyEntry*& key)
{
    if (!engine)
        return false;
    for (SKeyEntry* entry : keys) {
        const GameControllerEvent input = engine->getInput();
        if (input.isKeyDown(entry->getCode())) {
            key = entry;
            return true;
        }
    }
    return false;
}

SKeyEntry* CGameData::getKey(s32 index) { return entryAt(keys, index); }
s32 CGameData::getKeyCount() { return static_cast<s32>(keys.size()); }

// The last matching index wins; currentVideoMode is unchanged when no mode matches.
void CGameData::selectVideoModeOf(u32 width, u32 height)
{
    for (size_t i = 0; i < videoModes.size(); ++i) {
        if (videoModes[i].Width == width && videoModes[i].Height == height)
            currentVideoMode = static_cast<u32>(i);
    }
}

bool CGameData::offersVideoMode(u32 width, u32 height) const
{
    for (const core::dimension2d<u32>& mode : videoModes) {
        if (mode.Width == width && mode.Height == height)
            return true;
    }
    return false;
}

// The W/A/S/D keys are set first, so they stay in place when the file lacks a key entry or names
// an unknown key. Returns false, using the desktop size, when the file was not opened.
bool CGameData::loadSettings(const std::string& fileName, SGameSettings* settings)
{
    settings->keyForward = findKeyByName("KEY_KEY_W");
    settings->keyBackward = findKeyByName("KEY_KEY_S");
    settings->keyLeft = findKeyByName("KEY_KEY_A");
    settings->keyRight = findKeyByName("KEY_KEY_D");
    // The kept-file state is reset, so an earlier call's record does not survive into this one.
    keptSettingsFile.clear();
    keptSettingsText.clear();
    settingsFileRefused = false;

    std::string text;
    // The read is capped at kSettingsFileLimit; file.result tells whether the file was opened,
    // missing or refused.
    const SFileOpen file = readRegularFile(fileName, kSettingsFileLimit, text);
    // Something the game may not read stands in the file's place: it may be the player's
    // progress, so it is moved aside at the first write, never written over.
    if (file.result == EFileOpen::Refused) {
        // settingsFileRefused makes keepDamagedSettings move the file itself rather than write a
        // copy of its text.
        keptSettingsFile = fileName;
        settingsFileRefused = true;
        std::printf("Warning: %s cannot be read (%s); the game starts with the default settings "
                    "and the first mission, and the file will be kept as %s.bad\n", fileName.c_str(),
                    file.problem.c_str(), fileName.c_str());
    }
    CSettingsText callback(text);
    // Only an opened file is parsed; every other outcome takes the branch below.
    io::IrrXMLReader* reader = file.result == EFileOpen::Opened ? io::createIrrXMLReader(&callback) : nullptr;
    if (!reader) {
        // Without a file the desktop size is used, and is copied into the saved width and height
        // so that saveSettings writes it. The other saved fields are not touched here.
        settings->width = desktopSize.Width;
        settings->height = desktopSize.Height;
        resolutionReset = true;
        selectVideoModeOf(settings->width, settings->height);
        settings->savedWidth = settings->width;
        settings->savedHeight = settings->height;
        return false;
    }

    // A fresh SGameSettings supplies the fallbacks for values outside their ranges.
    const SGameSettings defaults;
    bool progressRead = false;
    while (reader->read()) {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        const std::string name = reader->getNodeName();
        // A missing attribute reads as empty text (and as 0 where a number is meant).
        const char* rawValue = reader->getAttributeValue("Value");
        const std::string value = rawValue ? rawValue : "";
        // The number is parsed for every element, but only the on/off flags use it, where any
        // nonzero value means on.
        const int number = reader->getAttributeValueAsInt("Value");

        if (name == "Resolution") {
            const char* x = reader->getAttributeValue("X");
            const char* y = reader->getAttributeValue("Y");
            u32 width = 0;
            u32 height = 0;
            // Both sides must read, and one bad side clears both.
            if (!readScreenSide(x, width) || !readScreenSide(y, height)) {
                // Left at 0: the check after the last element puts the screen's size in.
                width = height = 0;
                std::printf("Warning: %s: Resolution value \"%s x %s\" is not one the game can use; "
                            "the screen's size %u x %u is used\n", fileName.c_str(), x ? x : "",
                            y ? y : "", desktopSize.Width, desktopSize.Height);
            }
            settings->width = width;
            settings->height = height;
        } else if (name == "Bits") {
            settings->bits = settingInRange(fileName, kBitsRange, rawValue, defaults.bits);
        } else if (name == "Fullscreen") {
            settings->fullscreen = number != 0;
        } else if (name == "Filtering") {
            // Any other text, including "Bilinear" or an empty value, gives 0.
            settings->filtering = value == "Anisotropic" ? 2 : value == "Trilinear" ? 1 : 0;
        } else if (name == "AntiAliasing") {
            settings->antiAliasing = number != 0;
        } else if (name == "VSync") {
            settings->vSync = number != 0;
        } else if (name == "Shadows") {
            settings->shadows = settingInRange(fileName, kShadowsRange, rawValue, defaults.shadows);
        } else if (name == "PostProcessing") {
            settings->postProcessing = number != 0;
        } else if (name == "GraphicMode") {
            // Only "DirectX" gives 1.
            settings->graphicMode = value == "DirectX" ? 1 : 0;
        } else if (name == "Music") {
            settings->musicVolume = settingInRange(fileName, kVolumeRange[0], rawValue, defaults.musicVolume);
        } else if (name == "Environment") {
            settings->environmentVolume =
                settingInRange(fileName, kVolumeRange[1], rawValue, defaults.environmentVolume);
        } else if (name == "Controller") {
            settings->controller = value == "Gamepad" ? 1 : 0;
        } else if (name == "Forward" || name == "Backward" || name == "Left" || name == "Right") {
            // An unknown name leaves the key as it was.
            SKeyEntry* key = findKeyByName(value);
            if (key) {
                SKeyEntry*& field = name == "Forward"    ? settings->keyForward
                                    : name == "Backward" ? settings->keyBackward
                                    : name == "Left"     ? settings->keyLeft
                                                         : settings->keyRight;
                field = key;
            }
        } else if (name == "Mission") {
            // Each Mission element starts over, so the last one in the file decides. A code
            // matching kProgressCodes[2] gives level 3, and an unmatched code gives level 1 with
            // progressRead false.
            settings->progressLevel = 1;
            progressRead = false;
            for (int level = 1; level <= 8; ++level) {
                if (value == kProgressCodes[level - 1]) {
                    settings->progressLevel = level;
                    progressRead = true;
                }
            }
        } else if (name == "FPS") {
            settings->showFps = number != 0;
        }
    }
    delete reader;

    // The progress is the one thing the player cannot set again: a file whose progress code
    // cannot be read is kept aside before the first write, which would store level 1.
    keptSettingsFile.clear();
    if (!progressRead) {
        keptSettingsFile = fileName;
        // A copy of the text is kept so it can still be written as .bad after the file itself has
        // been overwritten.
        keptSettingsText = text;
        std::printf("Warning: %s holds no progress code the game can read; the missions start from "
                    "the first, and the file will be kept as %s.bad\n", fileName.c_str(), fileName.c_str());
    }

    // A size that is not in the mode list falls back to the desktop size; with an empty list every
    // size does.
    if (settings->width == 0 || settings->height == 0 ||
        !offersVideoMode(settings->width, settings->height)) {
        settings->width = desktopSize.Width;
        settings->height = desktopSize.Height;
        resolutionReset = true;
    }
    // Sets currentVideoMode to the index of the chosen size.
    selectVideoModeOf(settings->width, settings->height);

    // saveSettings writes these saved copies for the display settings, not the live values.
    settings->savedWidth = settings->width;
    settings->savedHeight = settings->height;
    settings->savedBits = settings->bits;
    settings->savedFullscreen = settings->fullscreen;
    settings->savedAntiAliasing = settings->antiAliasing;
    settings->savedVSync = settings->vSync;
    settings->savedFiltering = settings->filtering;
    settings->savedShadows = settings->shadows;
    settings->savedGraphicMode = settings->graphicMode;
    return true;
}

// Returns false without an engine, or when a damaged file cannot be kept aside; in that case
// nothing is written. Otherwise it writes every element and commits the file.
bool CGameData::saveSettings(const std::string& fileName, SGameSettings* settings)
{
    if (!engine)
        return false;
    // 2 is written as Anisotropic, 1 as Trilinear, and anything else as Bilinear.
    const char* filtering = settings->savedFiltering == 2   ? "Anisotropic"
                            : settings->savedFiltering == 1 ? "Trilinear"
                                                            : "Bilinear";
    // A level outside 1..8 is stored as 1, which selects kProgressCodes[0].
    const s32 level = settings->progressLevel >= 1 && settings->progressLevel <= 8 ? settings->progressLevel : 1;
    auto keyName = [](SKeyEntry* key) { return key ? key->getName() : std::string(); };
    // This runs before any writing, so a damaged or refused file is set aside before the commit
    // can replace it.
    if (!keepDamagedSettings())
        return false;

    CSettingsWriter file;
    file.writeXMLHeader();
    file.writeLineBreak();
    file.writeElement("Resolution", {{"X", settings->savedWidth}, {"Y", settings->savedHeight}});
    file.writeLineBreak();
    file.writeElement("Bits", settings->savedBits);
    file.writeLineBreak();
    file.writeElement("Fullscreen", settings->savedFullscreen ? 1 : 0);
    file.writeLineBreak();
    file.writeElement("Filtering", filtering);
    file.writeLineBreak();
    file.writeElement("AntiAliasing", settings->savedAntiAliasing ? 1 : 0);
    file.writeLineBreak();
    file.writeElement("VSync", settings->savedVSync ? 1 : 0);
    file.writeLineBreak();
    file.writeElement("Shadows", settings->savedShadows);
    file.writeLineBreak();
    // Post-processing, the volumes, the controller, the keys, the progress and FPS are written
    // from the live values, not from the saved copies.
    file.writeElement("PostProcessing", settings->postProcessing ? 1 : 0);
    file.writeLineBreak();
    file.writeElement("GraphicMode", settings->savedGraphicMode == 1 ? "DirectX" : "OpenGL");
    file.writeLineBreak();
    file.writeLineBreak();
    file.writeElement("Music", settings->musicVolume);
    file.writeLineBreak();
    file.writeElement("Environment", settings->environmentVolume);
    file.writeLineBreak();
    file.writeLineBreak();
    file.writeElement("Controller", settings->controller == 1 ? "Gamepad" : "Keyboard");
    file.writeLineBreak();
    file.writeElement("Forward", keyName(settings->keyForward));
    file.writeLineBreak();
    file.writeElement("Backward", keyName(settings->keyBackward));
    file.writeLineBreak();
    file.writeElement("Left", keyName(settings->keyLeft));
    file.writeLineBreak();
    file.writeElement("Right", keyName(settings->keyRight));
    file.writeLineBreak();
    file.writeLineBreak();
    file.writeElement("Mission", kProgressCodes[level - 1]);
    file.writeLineBreak();
    file.writeLineBreak();
    file.writeElement("FPS", settings->showFps ? 1 : 0);
    file.writeLineBreak();
    // A link to the player's file stays a link: the file it points to is the one replaced.
    return file.commit(followLinks(fileName));
}

// Returns true when nothing is waiting to be kept. A refused file is moved; otherwise the kept
// text is written under a fresh name based on ".bad", which may differ from base, so the name used
// is printed. On success the state is cleared so a file is kept only once; on failure it stays,
// and the next save tries again.
bool CGameData::keepDamagedSettings()
{
    if (keptSettingsFile.empty())
        return true;
    const std::string base = keptSettingsFile + ".bad";
    std::string error;
    const std::string kept = settingsFileRefused ? moveUnderFreshName(keptSettingsFile, base, error)
                                                 : writeUnderFreshName(base, keptSettingsText, error);
    if (kept.empty()) {
        std::printf("Warning: Could not keep %s as %s (%s); the settings are not saved\n",
                    keptSettingsFile.c_str(), base.c_str(), error.c_str());
        return false;
    }
    std::printf("Warning: %s is kept as %s\n", keptSettingsFile.c_str(), kept.c_str());
    keptSettingsFile.clear();
    keptSettingsText.clear();
    settingsFileRefused = false;
    return true;
}

// Example: 125678 ms gives 2 minutes, 5 seconds and 67 hundredths, so "02:05:67". Minutes above 99
// print with more digits.
std::string formatRaceTime(s32 milliseconds)
{
    // The race display only shows times from the start on; anything earlier reads as zero.
    const s32 t = milliseconds < 0 ? 0 : milliseconds;
    const s32 minutes = t / 60000;
    const s32 seconds = (t - minutes * 60000) / 1000;
    // Hundredths are truncated, not rounded: the leftover 678 ms gives 67.
    const s32 hundredths = (t - (minutes * 60 + seconds) * 1000) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", minutes, seconds, hundredths);
    return text;
}
