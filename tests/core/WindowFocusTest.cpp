// The engine object on a real X server (a private Xvfb): the game window loses the input focus to
// another window while keys and a mouse button are down. Their releases go to the other window,
// so the game lets go of them itself.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <thread>

#include "core/CGameEngine.h"
#include "core/GameControllerEvent.h"
#include "support/TestSupport.h"

using namespace irr;

namespace {

// An event as the X server delivers a key or a button to the window it goes to.
void sendKey(Display* display, Window window, KeySym key, bool down)
{
    XEvent event = {};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, key);
    XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, &event);
}

void sendButtonPress(Display* display, Window window)
{
    XEvent event = {};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.time = CurrentTime;
    event.xbutton.same_screen = True;
    event.xbutton.button = Button1;
    event.xbutton.x = event.xbutton.y = 10;
    XSendEvent(display, window, True, ButtonPressMask, &event);
}

class WindowFocus : public ::testing::Test {
protected:
    WindowFocus()
    {
        display = XOpenDisplay(nullptr);
        if (!display || !engine->getDevice())
            return;
        const video::SExposedVideoData& data = engine->getVideoDriver()->getExposedVideoData();
        gameDisplay = static_cast<Display*>(data.OpenGLLinux.X11Display);
        game = static_cast<Window>(data.OpenGLLinux.X11Window);
        other = XCreateSimpleWindow(display, DefaultRootWindow(display), 400, 0, 100, 100, 0, 0, 0);
        XMapWindow(display, other);
        XSync(display, False);
    }
    ~WindowFocus() override
    {
        if (display)
            XCloseDisplay(display);
    }

    // Everything sent so far reaches the game's connection, and one turn of the engine takes it
    // all: what the frame sees is the whole sequence.
    void oneFrame()
    {
        XSync(display, False);
        XSync(gameDisplay, False);
        ASSERT_TRUE(engine->run());
    }

    // The focus goes to `window`; true once the game's device has seen it come or go.
    bool focus(Window window)
    {
        for (int i = 0; i < 200; ++i) {
            // The window is viewable only once the server has mapped it.
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            oneFrame();
            if (engine->getDevice()->isWindowFocused() == (window == game))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    testsupport::CGLEngine engine{320, 240};
    Display* display = nullptr;
    Display* gameDisplay = nullptr;
    Window game = 0, other = 0;
};

TEST_F(WindowFocus, KeysAndPressesAreLetGoWhenTheWindowLosesTheFocus)
{
    ASSERT_NE(display, nullptr);
    ASSERT_NE(gameDisplay, nullptr);
    ASSERT_TRUE(focus(game));
    sendKey(display, game, XK_w, true);
    oneFrame();
    ASSERT_TRUE(engine->getInput().keyDown[KEY_KEY_W]) << "the key reaches the game";
    ASSERT_TRUE(engine->run());
    ASSERT_TRUE(engine->getInput().isKeyDown(KEY_KEY_W)) << "and stays held";

    // A tap of Escape and a click not read yet, then the focus goes, all in one frame.
    sendKey(display, game, XK_Escape, true);
    sendKey(display, game, XK_Escape, false);
    sendButtonPress(display, game);
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    oneFrame();
    ASSERT_FALSE(engine->getDevice()->isWindowFocused());
    const GameControllerEvent input = engine->getInput();
    EXPECT_FALSE(input.isKeyDown(KEY_KEY_W));
    EXPECT_FALSE(input.isKeyDown(KEY_ESCAPE));
    EXPECT_FALSE(input.isLeftMousePressed());
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(engine->run());
        EXPECT_FALSE(engine->getInput().isKeyDown(KEY_KEY_W)) << frame;
    }

    // Back in the game, keys count again.
    ASSERT_TRUE(focus(game));
    sendKey(display, game, XK_w, true);
    oneFrame();
    EXPECT_TRUE(engine->getInput().keyDown[KEY_KEY_W]);
}

// At a few frames a second a quick switch to another window and back fits within one frame: the
// key let go over there stays released here, and a key pressed after the return counts.
TEST_F(WindowFocus, AFocusLostAndRegainedWithinOneFrameLetsTheKeysGo)
{
    ASSERT_NE(display, nullptr);
    ASSERT_NE(gameDisplay, nullptr);
    ASSERT_TRUE(focus(game));
    sendKey(display, game, XK_w, true);
    sendKey(display, game, XK_a, true);
    oneFrame();
    ASSERT_TRUE(engine->getInput().keyDown[KEY_KEY_W]);

    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    XSetInputFocus(display, game, RevertToParent, CurrentTime);
    sendKey(display, game, XK_d, true);
    oneFrame();
    ASSERT_TRUE(engine->getDevice()->isWindowFocused()) << "the focus is back before the frame reads it";
    const GameControllerEvent input = engine->getInput();
    EXPECT_FALSE(input.isKeyDown(KEY_KEY_W));
    EXPECT_FALSE(input.isKeyDown(KEY_KEY_A));
    EXPECT_TRUE(input.isKeyDown(KEY_KEY_D)) << "pressed after the return";
    ASSERT_TRUE(engine->run());
    EXPECT_FALSE(engine->getInput().isKeyDown(KEY_KEY_W));
}

} // namespace
