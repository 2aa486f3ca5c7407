/*
 * Runs the game's menu as screens, each a blocking frame loop that draws a background, its widgets
 * and the cursor until a click or a closed window ends it. update() reads the menu name and either
 * loads a mission the mission screen chose or runs the screen that name asks for. Screens return
 * by writing a new name. Every loop starts with beginScreen() and then runs screenFrame(), which
 * calls a page's widget function between beginScene and endScene. A widget sets the shared pending
 * string on a click. Option pages edit the shared settings block directly, and tearDownRace()
 * clears a race's entities and meshes.
 */
#include "menu/CMenu.h"

#include <utility>

#include "audio/CSound.h"
#include "audio/CSoundManager.h"
#include "core/CGameData.h"
#include "core/CGameEngine.h"
#include "core/CTranslation.h"
#include "core/SGameSettings.h"
#include "core/SKeyEntry.h"
#include "effects/CScreenQuadEntity.h"
#include "menu/CGuiCursor.h"
#include "menu/CGuiImageButton.h"
#include "menu/CGuiTextButton.h"
#include "menu/MenuImage.h"
#include "menu/OptionSteps.h"
#include "race/RaceRules.h"
#include "world/CEntityManager.h"

using namespace irr;

namespace {

const char* const kFont = "data/fonts/komika_axis.ttf";
const video::SColor kTextColor(0xFFD69900);
const video::SColor kHoverColor(0xFFF2C601);
const f32 kLoadingMs = 500.0f;
// A screen that a click opened takes no click within the engine's double-click interval of it: the
// second click of a double click is not a click on the next screen.
const u32 kDoubleClickMs = 500;

// Graphics rows, top to bottom.
enum { ROW_RESOLUTION, ROW_FILTER, ROW_ANTI_ALIASING, ROW_SHADOWS, ROW_POST_PROCESSING, ROW_VSYNC,
       ROW_DRIVER, GRAPHICS_ROWS };
// Top edge of each graphics row. A row's label and value both span top to top + 60, so row 0
// covers 160 to 220.
const f32 kGraphicsTop[GRAPHICS_ROWS] = {160, 240, 320, 400, 480, 560, 640};
const f32 kGraphicsLabelSize[GRAPHICS_ROWS] = {45, 45, 45, 45, 40, 45, 45};

// Text table entries.
enum { TEXT_BACK = 0, TEXT_GRAPHICS = 1, TEXT_AUDIO = 2, TEXT_CONTROLS = 3, TEXT_FIRST_ROW = 4,
       TEXT_ANISOTROPIC = 11, TEXT_TRILINEAR = 12, TEXT_BILINEAR = 13, TEXT_ON = 14, TEXT_OFF = 16,
       TEXT_SHADOWS_OFF = 17, TEXT_SHADOWS_HIGH = 18, TEXT_SHADOWS_NORMAL = 19,
       TEXT_DIRECT3D = 20, TEXT_OPENGL = 21, TEXT_NOTICE_OK = 22, TEXT_NOTICE_1 = 23,
       TEXT_NOTICE_2 = 24, TEXT_MUSIC = 25, TEXT_ENVIRONMENT = 26, TEXT_CONTROLLER = 27,
       TEXT_KEYBOARD = 28, TEXT_GAMEPAD = 29, TEXT_FIRST_KEY = 30, TEXT_FIRST_CREDIT = 41 };

// Five pages of two lines each use the entries TEXT_FIRST_CREDIT to TEXT_FIRST_CREDIT + 9, that is
// 41 to 50.
const int kCreditsPages = 5;

// Text of the resolution value: 1024 and 768 give "1024 x 768".
std::wstring resolutionText(u32 width, u32 height)
{
    return std::to_wstring(width) + L" x " + std::to_wstring(height);
}

// Filtering 2 and 1 have their own entries; every other value reads as bilinear.
int filterEntry(s32 filtering)
{
    return filtering == 2 ? TEXT_ANISOTROPIC : filtering == 1 ? TEXT_TRILINEAR : TEXT_BILINEAR;
}

int switchEntry(bool on) { return on ? TEXT_ON : TEXT_OFF; }

// Shadows 2 is high, 1 is normal, and any other value is off.
int shadowsEntry(s32 shadows)
{
    return shadows == 2 ? TEXT_SHADOWS_HIGH : shadows == 1 ? TEXT_SHADOWS_NORMAL : TEXT_SHADOWS_OFF;
}

// Only graphicMode 1 reads as Direct3D; every other value reads as OpenGL.
int driverEntry(s32 graphicMode) { return graphicMode == 1 ? TEXT_DIRECT3D : TEXT_OPENGL; }

// Mission 5 gives "missions/m05/": the zero is fixed text placed before the number.
std::string missionFolder(int mission) { return "missions/m0" + std::to_string(mission) + "/"; }

// Mission 3 with "_no.jpg" gives data/2d/menu/b03_no.jpg; the locked art passes "l_no.jpg", giving
// b03l_no.jpg.
std::string missionImage(int mission, const char* suffix)
{
    return "data/2d/menu/b0" + std::to_string(mission) + suffix;
}

} // namespace

CMenu::CMenu(SGameSettings* settings, CGameData* gameData, CGameEngine* engine,
             CEntityManager* entities, CSoundManager* sound, CTranslation* texts)
    : menuName("Main"), settings(settings), gameData(gameData), engine(engine),
      entities(entities), sound(sound), texts(texts), raceRunning(false), restartNotice(false),
      rebindSlot(0), creditsStart(0.0f), creditsPage(0), pausedRaceWon(false)
{
    video::IVideoDriver* driver = engine->getVideoDriver();
    // Menu art is only ever drawn at its own size or stretched over a button: no mipmaps.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);

    cursor = new CGuiCursor("data/2d/menu/cursor.png", engine);
    mainBackground = loadMenuImage(engine, "data/2d/menu/backgroundm.dds");
    subBackground = loadMenuImage(engine, "data/2d/menu/backgrounda.dds");
    loadingBackground = loadMenuImage(engine, "data/2d/menu/backgroundl.dds");

    auto imageButton = [engine](const char* name, f32 top, f32 bottom) {
        const std::string base = std::string("data/2d/menu/") + name;
        return new CGuiImageButton(base + "_no.png", base + "_yes.png", 200, 800, top, bottom, true,
                                   engine);
    };
    // Main buttons all span x 200 to 800 and are 75 units tall. Start and Break share one
    // rectangle, since the main menu updates Start only without a race and Break only during one.
    startButton = imageButton("start", 460, 535);
    continueButton = imageButton("continue", 355, 430);
    breakButton = imageButton("break", 460, 535);
    optionsButton = imageButton("options", 565, 640);
    creditsButton = imageButton("credits", 670, 745);
    exitButton = imageButton("exit", 775, 850);

    // Two rows of four: mission = 4 * row + column + 1, so row 1, column 2 is mission 7 at x 510
    // to 735, y 500 to 720. A mission's open and locked buttons share a rectangle, and the mission
    // screen updates only one of them per frame.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int mission = 4 * row + column + 1;
            const f32 left = 20.0f + 245.0f * column;
            const f32 right = 245.0f + 245.0f * column;
            const f32 top = 180.0f + 320.0f * row;
            const f32 bottom = 400.0f + 320.0f * row;
            missionButtons[mission - 1] =
                new CGuiImageButton(missionImage(mission, "_no.jpg"), missionImage(mission, "_yes.jpg"),
                                    left, right, top, bottom, true, engine);
            lockedMissionButtons[mission - 1] =
                new CGuiImageButton(missionImage(mission, "l_no.jpg"), missionImage(mission, "l_yes.jpg"),
                                    left, right, top, bottom, true, engine);
        }
    }

    // The mission screen's Back sits at the top of its rectangle.
    missionsBackText = new CGuiTextButton(text(TEXT_BACK), kFont, 55, false, true, kTextColor,
                                          kHoverColor, 400, 600, 875, 950, true, engine);

    // Options entries are 80 units tall and 120 apart. Every page's Back uses the same rectangle,
    // 840 to 920.
    graphicsText = textButton(TEXT_GRAPHICS, 55, true, true, 300, 700, 340, 420);
    audioText = textButton(TEXT_AUDIO, 55, true, true, 300, 700, 460, 540);
    controlsText = textButton(TEXT_CONTROLS, 55, true, true, 300, 700, 580, 660);
    optionsBackText = textButton(TEXT_BACK, 55, true, true, 300, 700, 840, 920);

    // Placeholder text; updateCreditsFade sets each line's text every frame.
    creditsLine1 = textButton(L"None", 55, true, true, 300, 700, 400, 480);
    creditsLine2 = textButton(L"None", 45, true, true, 300, 700, 510, 565);
    creditsBackText = textButton(TEXT_BACK, 55, true, true, 300, 700, 840, 920);

    // Label of graphics row r is entry TEXT_FIRST_ROW + r, so entries 4 to 10.
    for (int row = 0; row < GRAPHICS_ROWS; ++row)
        graphicsLabels[row] = textButton(TEXT_FIRST_ROW + row, kGraphicsLabelSize[row], false, false,
                                         100, 400, kGraphicsTop[row], kGraphicsTop[row] + 60);
    graphicsBackText = textButton(TEXT_BACK, 55, true, true, 300, 700, 840, 920);
    // Values start from the settings in force now. Most clicks then change only the saved fields,
    // so after a change the value shown can differ from the running game until a restart.
    const std::wstring graphicsFirst[GRAPHICS_ROWS] = {
        resolutionText(settings->width, settings->height),
        text(filterEntry(settings->filtering)),
        text(switchEntry(settings->antiAliasing)),
        text(shadowsEntry(settings->shadows)),
        text(switchEntry(settings->postProcessing)),
        text(switchEntry(settings->vSync)),
        text(driverEntry(settings->graphicMode))};
    for (int row = 0; row < GRAPHICS_ROWS; ++row)
        graphicsValues[row] = textButton(graphicsFirst[row], 45, true, true, 550, 850,
                                         kGraphicsTop[row], kGraphicsTop[row] + 60);

    musicLabel = textButton(TEXT_MUSIC, 45, false, false, 100, 400, 430, 490);
    environmentLabel = textButton(TEXT_ENVIRONMENT, 45, false, false, 100, 400, 510, 570);
    audioBackText = textButton(TEXT_BACK, 55, true, true, 300, 700, 840, 920);
    // Volumes are shown as their plain number.
    musicValue = textButton(std::to_wstring(settings->musicVolume), 45, true, true, 550, 850, 430, 490);
    environmentValue =
        textButton(std::to_wstring(settings->environmentVolume), 45, true, true, 550, 850, 510, 570);

    controllerLabel = textButton(TEXT_CONTROLLER, 45, false, false, 200, 500, 160, 220);
    // Key label k is entry TEXT_FIRST_KEY + k, so entries 30 to 33, with rows 80 units apart from
    // y 320.
    for (int k = 0; k < 4; ++k)
        keyLabels[k] = textButton(TEXT_FIRST_KEY + k, 45, false, false, 200, 500, 320.0f + 80.0f * k,
                                  380.0f + 80.0f * k);
    controlsBackText = textButton(TEXT_BACK, 55, true, true, 300, 700, 840, 920);
    // Controller 1 shows the gamepad; any other value shows the keyboard.
    controllerValue = textButton(settings->controller == 1 ? TEXT_GAMEPAD : TEXT_KEYBOARD, 45, true,
                                 true, 550, 850, 160, 220);
    // Key slots run 1 to 4, while the arrays run 0 to 3.
    for (int k = 0; k < 4; ++k)
        keyValues[k] = textButton(keyName(k + 1), 45, true, true, 550, 850, 320.0f + 80.0f * k,
                                  380.0f + 80.0f * k);

    // Both notice lines are centred labels that do not react; only the OK entry below is a button.
    noticeLine1 = textButton(TEXT_NOTICE_1, 45, true, false, 50, 950, 430, 490);
    noticeLine2 = textButton(TEXT_NOTICE_2, 45, true, false, 50, 950, 510, 570);
    noticeButton = textButton(TEXT_NOTICE_OK, 55, true, true, 300, 700, 840, 920);

    // Restored once the last menu texture is loaded, so textures created later, such as a race's,
    // get mipmaps again.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
}

CMenu::~CMenu()
{
    // The menu deletes the cursor and every button it created.
    delete cursor;
    for (CGuiImageButton* button : {startButton, continueButton, breakButton, optionsButton,
                                    creditsButton, exitButton})
        delete button;
    for (int i = 0; i < 8; ++i) {
        delete missionButtons[i];
        delete lockedMissionButtons[i];
    }
    for (CGuiTextButton* button :
         {missionsBackText, graphicsText, audioText, controlsText, optionsBackText, graphicsBackText,
          noticeLine1, noticeLine2, noticeButton, musicLabel, environmentLabel, audioBackText,
          musicValue, environmentValue, controllerLabel, controlsBackText, controllerValue,
          creditsLine1, creditsLine2, creditsBackText})
        delete button;
    for (int i = 0; i < GRAPHICS_ROWS; ++i) {
        delete graphicsLabels[i];
        delete graphicsValues[i];
    }
    for (int i = 0; i < 4; ++i) {
        delete keyLabels[i];
        delete keyValues[i];
    }
}

// A button reacts to the mouse in the hover colour; a label keeps one colour.
CGuiTextButton* CMenu::textButton(int entry, f32 size, bool hcenter, bool reacts, f32 left,
                                  f32 right, f32 top, f32 bottom)
{
    return textButton(text(entry), size, hcenter, reacts, left, right, top, bottom);
}

CGuiTextButton* CMenu::textButton(const std::wstring& text, f32 size, bool hcenter, bool reacts,
                                  f32 left, f32 right, f32 top, f32 bottom)
{
    // Every text button uses the menu font and colour. A label also gets the text colour as its
    // hover colour, so hovering it shows no change.
    return new CGuiTextButton(text, kFont, size, true, hcenter, kTextColor,
                              reacts ? kHoverColor : kTextColor, left, right, top, bottom, true,
                              engine);
}

const std::wstring& CMenu::text(int entry) const
{
    // Function-local static, so the reference returned stays valid after the call when there is no
    // translation table.
    static const std::wstring none;
    // entry is used as an index into the table as is, so it must lie within it.
    return texts ? texts->texts[entry] : none;
}

void CMenu::setMenuName(std::string name) { menuName = std::move(name); }

std::string CMenu::getMenuName() { return menuName; }

void CMenu::setPausedRaceWon(bool won) { pausedRaceWon = won; }

void CMenu::update()
{
    // "Null" means no mission is chosen. The mission screen stores a folder and returns to "Main",
    // and the next update() loads that mission here before any screen runs.
    const std::string selected = gameData->getSelectedMission();
    if (selected != "Null") {
        showLoadingScreen();
        // A failed load ends the game instead of going back to the menu.
        if (gameData->loadMission(selected.c_str(), entities, sound, settings)) {
            raceRunning = true;
            pausedRaceWon = false;
            // Reset so that the menu opens on the main screen the next time it runs, unless the
            // race writes another name.
            menuName = "Main";
            engine->setGameState(EGS_RACE);
        } else {
            engine->setGameState(EGS_QUIT);
        }
        return;
    }

    // Each branch runs at most one screen loop, and the name that loop leaves decides the next
    // call.
    if (menuName == "New") {
        runMissionSelect();
    } else if (menuName == "Continue") {
        // The race reports afresh when it is left again.
        pausedRaceWon = false;
        engine->setGameState(EGS_RACE);
        menuName = "Main";
    } else if (menuName == "Break") {
        tearDownRace();
        menuName = "Main";
    } else if (menuName == "BreakAndNew") {
        tearDownRace();
        menuName = "New";
        runMissionSelect();
    } else if (menuName == "Options") {
        runOptions();
    } else if (menuName == "Credits") {
        runCredits();
    } else if (menuName == "Exit") {
        // tearDownRace runs even with no race, so a race left won in its closing wait is counted
        // before quitting.
        tearDownRace();
        engine->setGameState(EGS_QUIT);
    } else {
        runMainMenu();
    }
}

// At least half a second of the loading picture, so it never just flickers, then the load.
void CMenu::showLoadingScreen()
{
    IrrlichtDevice* device = engine->getDevice();
    video::IVideoDriver* driver = engine->getVideoDriver();
    engine->run();
    const f32 start = static_cast<f32>(device->getTimer()->getTime());
    // The loop also stops when the window closes, and the mission load in update() follows either
    // way. With a start at 1000 ms, frames are drawn until the timer reads 1500.
    while (engine->run() && static_cast<f32>(device->getTimer()->getTime()) < start + kLoadingMs) {
        driver->beginScene(true, true, video::SColor(0xFF000000));
        drawBackground(loadingBackground);
        driver->endScene();
    }
}

void CMenu::tearDownRace()
{
    // A race the player had already won when leaving it is not lost by abandoning it.
    keepPausedRaceWin();
    // These are cleared before the mesh cache is trimmed, since clearUnusedMeshes drops only
    // meshes nothing else still holds.
    entities->clearItems();
    entities->clearCheckpoints();
    entities->clearStaticObjects();
    entities->clearVehicles();
    engine->getSceneManager()->getMeshCache()->clearUnusedMeshes();
    engine->getVideoDriver()->removeAllHardwareBuffers();
    // From here the main menu offers Start instead of Continue and Break.
    raceRunning = false;
}

void CMenu::keepPausedRaceWin()
{
    // The flag is cleared after the award, so a second call cannot count the same win twice.
    if (!pausedRaceWon)
        return;
    awardWin(settings, gameData);
    pausedRaceWon = false;
}

void CMenu::beginScreen()
{
    // Every screen starts from the engine's default material, with clicks held for kDoubleClickMs
    // after the last one.
    engine->getVideoDriver()->setMaterial(engine->defaultMaterial);
    engine->holdClicksAfterLastClick(kDoubleClickMs);
}

bool CMenu::screenFrame(video::ITexture* background, const FrameWidgets& widgets,
                        std::string& pending)
{
    // Cleared every frame, so a click is reported only in the frame it happened in.
    pending.clear();
    IrrlichtDevice* device = engine->getDevice();
    // Callers see false and leave their loop with menuName unchanged.
    if (!engine->run()) {
        engine->setGameState(EGS_QUIT);
        // The game ends here with the race left in its closing wait: a win still counts.
        keepPausedRaceWin();
        return false;
    }
    // A window in the background draws nothing and takes no clicks, and leaves the processor to
    // the rest of the desktop.
    if (!device->isWindowActive()) {
        // Returning true keeps the caller's loop waiting until the window is active again.
        device->yield();
        return true;
    }
    // Menu music is updated only while the window is active, and only when a sound manager and its
    // menu music exist.
    if (CSound* music = sound ? sound->getMenuMusic() : nullptr)
        music->update();
    video::IVideoDriver* driver = engine->getVideoDriver();
    driver->beginScene(true, true, video::SColor(0xFF000000));
    drawBackground(background);
    // Widgets run between beginScene and endScene so the buttons they update land in this frame.
    // The cursor is drawn last, above them.
    widgets(pending);
    cursor->draw();
    driver->endScene();
    return true;
}

void CMenu::drawBackground(video::ITexture* background)
{
    // The background is stretched over the whole current screen, whatever the texture's own size.
    const core::dimension2d<u32> screen = engine->getVideoDriver()->getScreenSize();
    engine->getScreenQuad()->renderWith(
        background, true, core::position2d<s32>(0, 0),
        core::rect<s32>(0, 0, static_cast<s32>(screen.Width), static_cast<s32>(screen.Height)),
        video::EMT_SOLID);
}

void CMenu::runMainMenu()
{
    beginScreen();
    // When several buttons are clicked in one frame, the last check wins.
    const FrameWidgets widgets = [this](std::string& pending) {
        if (raceRunning) {
            if (continueButton->update())
                pending = "Continue";
            if (breakButton->update())
                pending = "Break";
        } else if (startButton->update()) {
            pending = "New";
        }
        if (optionsButton->update())
            pending = "Options";
        if (creditsButton->update())
            pending = "Credits";
        if (exitButton->update())
            pending = "Exit";
    };
    std::string pending;
    // Leaves as soon as a click names a screen; update() then runs that screen.
    while (screenFrame(mainBackground, widgets, pending)) {
        if (!pending.empty()) {
            menuName = pending;
            return;
        }
    }
}

void CMenu::runMissionSelect()
{
    beginScreen();
    const FrameWidgets widgets = [this](std::string& pending) {
        // With progressLevel 3, missions 1 to 3 show their open button and 4 to 8 their locked
        // one, which is drawn but does nothing when clicked.
        for (int mission = 1; mission <= 8; ++mission) {
            // Mission 1 is always open, whatever the progress level says.
            if (mission > 1 && settings->progressLevel < mission) {
                lockedMissionButtons[mission - 1]->update();
            } else if (missionButtons[mission - 1]->update()) {
                // Only the choice is recorded; update() loads it on its next call, behind the
                // loading screen.
                gameData->setSelectedMission(missionFolder(mission));
                pending = "Main";
            }
        }
        if (missionsBackText->update())
            pending = "Main";
    };
    std::string pending;
    while (screenFrame(subBackground, widgets, pending)) {
        if (!pending.empty()) {
            menuName = pending;
            return;
        }
    }
}

void CMenu::runOptions()
{
    enum { NO_PAGE, GRAPHICS_PAGE, AUDIO_PAGE, CONTROLS_PAGE };
    int page = NO_PAGE;
    beginScreen();
    // The widgets only record which page was clicked. That page's loop runs after screenFrame
    // returns, outside this frame's beginScene and endScene, so no scene is begun inside another.
    const FrameWidgets widgets = [this, &page](std::string& pending) {
        if (graphicsText->update())
            page = GRAPHICS_PAGE;
        if (audioText->update())
            page = AUDIO_PAGE;
        if (controlsText->update())
            page = CONTROLS_PAGE;
        if (optionsBackText->update())
            pending = "Main";
    };
    std::string pending;
    while (screenFrame(subBackground, widgets, pending)) {
        // page is reset before the chosen page runs, so each click is acted on once.
        const int chosen = page;
        page = NO_PAGE;
        if (chosen == GRAPHICS_PAGE)
            runGraphicsOptions();
        else if (chosen == AUDIO_PAGE)
            runAudioOptions();
        else if (chosen == CONTROLS_PAGE)
            runControlsOptions();
        // Re-arms the click hold after a page returns, so the Back click that closed it cannot
        // also press an options entry.
        if (chosen != NO_PAGE)
            beginScreen();
        // When a page click and Back land in one frame, the page runs first and then the screen is
        // left.
        if (!pending.empty()) {
            menuName = pending;
            return;
        }
    }
}

void CMenu::graphicsWidgets(std::string& pending)
{
    // Labels are updated for display only; their result is ignored.
    for (CGuiTextButton* label : graphicsLabels)
        label->update();
    for (int row = 0; row < GRAPHICS_ROWS; ++row) {
        // A row's value is itself the button: each click steps that setting to its next choice.
        if (graphicsValues[row]->update())
            clickGraphicsValue(row);
    }
    if (graphicsBackText->update())
        pending = "Options";
}

void CMenu::runGraphicsOptions()
{
    beginScreen();
    const FrameWidgets widgets = [this](std::string& pending) { graphicsWidgets(pending); };
    std::string pending;
    while (screenFrame(subBackground, widgets, pending)) {
        if (!pending.empty()) {
            // The notice shows once on leaving the page, and only if a restart-only setting
            // changed, however many did.
            if (restartNotice) {
                restartNotice = false;
                // After the notice, control returns to runOptions, which shows the options screen
                // again.
                runRestartNotice();
            }
            return;
        }
    }
}

// Resolution, anti-aliasing, shadows, vertical sync and the driver are fixed when the window
// opens: they go to the saved block for the next start and ask for the restart notice.
void CMenu::clickGraphicsValue(int row)
{
    CGuiTextButton* value = graphicsValues[row];
    switch (row) {
    case ROW_RESOLUTION:
        // Without any video mode there is nothing to choose from.
        if (!nextResolution(gameData, settings))
            return;
        restartNotice = true;
        // Shows the saved resolution, the one the next start uses, not the current window size.
        value->setText(resolutionText(settings->savedWidth, settings->savedHeight));
        break;
    case ROW_FILTER:
        // Filtering takes effect at once: both the saved and the running value change.
        settings->savedFiltering = nextFilter(settings->savedFiltering);
        settings->filtering = settings->savedFiltering;
        value->setText(text(filterEntry(settings->savedFiltering)));
        break;
    case ROW_ANTI_ALIASING:
        restartNotice = true;
        settings->savedAntiAliasing = !settings->savedAntiAliasing;
        value->setText(text(switchEntry(settings->savedAntiAliasing)));
        break;
    case ROW_SHADOWS:
        restartNotice = true;
        settings->savedShadows = nextShadows(settings->savedShadows);
        value->setText(text(shadowsEntry(settings->savedShadows)));
        break;
    case ROW_POST_PROCESSING:
        // Post-processing changes only the running value and asks for no restart.
        settings->postProcessing = !settings->postProcessing;
        value->setText(text(switchEntry(settings->postProcessing)));
        break;
    case ROW_VSYNC:
        restartNotice = true;
        settings->savedVSync = !settings->savedVSync;
        value->setText(text(switchEntry(settings->savedVSync)));
        break;
    case ROW_DRIVER:
        restartNotice = true;
        settings->savedGraphicMode = nextDriver(settings->savedGraphicMode);
        value->setText(text(driverEntry(settings->savedGraphicMode)));
        break;
    default:
        break;
    }
}

void CMenu::runRestartNotice()
{
    beginScreen();
    // Only OK ends the notice. The name it sets is not used, since returning simply hands control
    // back to runGraphicsOptions.
    const FrameWidgets widgets = [this](std::string& pending) {
        noticeLine1->update();
        noticeLine2->update();
        if (noticeButton->update())
            pending = "Options";
    };
    std::string pending;
    while (screenFrame(subBackground, widgets, pending)) {
        if (!pending.empty())
            return;
    }
}

void CMenu::audioWidgets(std::string& pending)
{
    musicLabel->update();
    environmentLabel->update();
    // A new music volume reaches the sound manager at once when there is one.
    if (musicValue->update()) {
        settings->musicVolume = nextVolume(settings->musicVolume);
        musicValue->setText(std::to_wstring(settings->musicVolume));
        if (sound)
            sound->setMusicVolume(settings->musicVolume);
    }
    // The engines take the new volume when the next race starts.
    if (environmentValue->update()) {
        settings->environmentVolume = nextVolume(settings->environmentVolume);
        environmentValue->setText(std::to_wstring(settings->environmentVolume));
    }
    if (audioBackText->update())
        pending = "Options";
}

void CMenu::runAudioOptions()
{
    beginScreen();
    const FrameWidgets widgets = [this](std::string& pending) { audioWidgets(pending); };
    std::string pending;
    while (screenFrame(subBackground, widgets, pending)) {
        if (!pending.empty())
            return;
    }
}

// Returns a reference to the settings' own pointer, so assigning through it rebinds the key. Slot
// 4, and any value outside 1 to 3, maps to the right key.
SKeyEntry*& CMenu::keyBinding(int slot)
{
    switch (slot) {
    case 1: return settings->keyForward;
    case 2: return settings->keyBackward;
    case 3: return settings->keyLeft;
    default: return settings->keyRight;
    }
}

std::wstring CMenu::keyName(int slot)
{
    SKeyEntry* key = keyBinding(slot);
    // An unbound slot shows as empty text.
    return key ? key->getDisplayName() : std::wstring();
}

void CMenu::runControlsOptions()
{
    beginScreen();
    const FrameWidgets widgets = [this](std::string& pending) {
        controllerLabel->update();
        for (CGuiTextButton* label : keyLabels)
            label->update();
        // The menu only ever chooses the keyboard; the gamepad shows only when the file said so.
        if (controllerValue->update()) {
            // Any click sets controller 0, the keyboard, so clicking again changes nothing.
            settings->controller = 0;
            controllerValue->setText(text(TEXT_KEYBOARD));
        }
        for (int slot = 1; slot <= 4; ++slot) {
            // Only one row waits at a time: while rebindSlot is nonzero, clicks on other key rows
            // are ignored.
            if (keyValues[slot - 1]->update() && rebindSlot == 0)
                rebindSlot = slot;
        }
        if (rebindSlot != 0) {
            // Rewritten every frame while the row waits.
            keyValues[rebindSlot - 1]->setText(L"- - -");
            SKeyEntry* pressed = nullptr;
            // findPressedKey fills pressed when it reports a key.
            if (gameData->findPressedKey(pressed)) {
                // A key already driving another action is refused: the row keeps waiting.
                bool taken = false;
                for (int other = 1; other <= 4; ++other) {
                    // Keys are compared by entry pointer. The waiting row's own key is not
                    // counted, so pressing it again keeps it.
                    if (other != rebindSlot && keyBinding(other) == pressed)
                        taken = true;
                }
                if (!taken) {
                    keyBinding(rebindSlot) = pressed;
                    keyValues[rebindSlot - 1]->setText(pressed->getDisplayName());
                    rebindSlot = 0;
                }
            }
        }
        if (controlsBackText->update())
            pending = "Options";
    };
    std::string pending;
    while (screenFrame(subBackground, widgets, pending)) {
        if (!pending.empty()) {
            // A row left waiting keeps its old key.
            for (int slot = 1; slot <= 4; ++slot)
                keyValues[slot - 1]->setText(keyName(slot));
            // Every row is rewritten from the settings, so rebound rows show their new key and a
            // waiting row loses the placeholder.
            rebindSlot = 0;
            return;
        }
    }
}

// Each page: 500 ms hidden, 2000 ms fading in, 3000 ms shown, 2000 ms fading out, 500 ms hidden.
void CMenu::updateCreditsFade()
{
    // creditsStart 0 means the page's timing has not begun, so the first frame of a page takes the
    // current timer value as its start.
    const f32 now = static_cast<f32>(engine->getDevice()->getTimer()->getTime());
    if (creditsStart == 0.0f)
        creditsStart = now;
    f32 alpha = 0.0f;
    if (now < creditsStart + 500.0f) {
        alpha = 0.0f;
    } else if (now < creditsStart + 2500.0f) {
        // Fade in: at 1500 ms into the page, alpha = 1 - (2500 - 1500) / 2000 = 0.5.
        alpha = 1.0f - (2500.0f - (now - creditsStart)) / 2000.0f;
    } else if (now < creditsStart + 5500.0f) {
        alpha = 1.0f;
    } else if (now < creditsStart + 7500.0f) {
        // Fade out: at 6500 ms, alpha = (7500 - 6500) / 2000 = 0.5.
        alpha = (7500.0f - (now - creditsStart)) / 2000.0f;
    } else if (now < creditsStart + 8000.0f) {
        alpha = 0.0f;
    } else {
        // Past 8000 ms the page advances, wrapping from the fifth page back to the first. This
        // frame draws at alpha 0, and the next frame starts the timing over.
        creditsStart = 0.0f;
        creditsPage = (creditsPage + 1) % kCreditsPages;
    }
    // Alpha goes in the top byte over the same colour as kTextColor. For example, 0.5 gives 127
    // after truncation.
    const u32 color = (static_cast<u32>(alpha * 255.0f) << 24) | 0x00D69900u;
    for (CGuiTextButton* line : {creditsLine1, creditsLine2}) {
        line->setColor(video::SColor(color));
        // The hover colour follows the fade too, so hovering a line neither jumps to full
        // brightness nor breaks the fade.
        line->setHoverColor(video::SColor(color));
    }
    // Page 2 shows entries 45 and 46.
    creditsLine1->setText(text(TEXT_FIRST_CREDIT + 2 * creditsPage));
    creditsLine2->setText(text(TEXT_FIRST_CREDIT + 2 * creditsPage + 1));
}

void CMenu::creditsWidgets(std::string& pending)
{
    updateCreditsFade();
    creditsLine1->update();
    creditsLine2->update();
    if (creditsBackText->update())
        pending = "Main";
}

void CMenu::runCredits()
{
    beginScreen();
    const FrameWidgets widgets = [this](std::string& pending) { creditsWidgets(pending); };
    std::string pending;
    while (screenFrame(subBackground, widgets, pending)) {
        if (!pending.empty()) {
            // Reset on leaving, so the next visit starts at the first page, hidden.
            creditsStart = 0.0f;
            creditsPage = 0;
            menuName = pending;
            return;
        }
    }
}
