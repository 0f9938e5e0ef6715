/*
 * Picks the screen area open to the window, turns it into scale factors for the fixed canvas, and
 * reshapes the standalone window. freeArea gathers the live desktop state and leaves the choice to
 * freeAreaAmong, which works from its arguments alone; largestScale turns such an area into a
 * limit, and fittedScale holds a stored factor under it. sizeAt goes from a factor to an editor
 * size, placeCanvas from an editor size back to a factor and an offset. freeShape is built for
 * repeated calls: it checks the size limits again each time but sets up a given window once.
 */
#include "editor/WindowFit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vorn::fit
{
    namespace
    {
        // The free area keeps this much room above the window for a title bar of the desktop's.
        constexpr int titleRoom = 32;
        // The standalone window's size limit once its shape is free.
        constexpr int freeLimit = 16384;

        bool checking()
        {
            // A variable that is set but empty counts as off.
            const char* value = std::getenv ("VORN_WINDOW_CHECK");
            return value != nullptr && *value != 0;
        }

        void writeLine (juce::String const& line)
        {
            std::fputs ((line + "\n").toRawUTF8(), stdout);
            // Flushed at once, because output to a pipe or file is otherwise held back until a
            // buffer fills.
            std::fflush (stdout);
        }

        juce::String yesNo (bool b) { return b ? "yes" : "no"; }

        // The window set up once, marked on the window itself.
        const juce::Identifier shapedProperty { "vornShaped" };
    }

    juce::Rectangle<int> freeAreaAmong (juce::Array<juce::Displays::Display> const& displays,
                                        juce::Displays::Display const* primary,
                                        std::optional<juce::Rectangle<int>> bounds, juce::Point<int> mouse)
    {
        if (bounds.has_value())
        {
            const juce::Displays::Display* best = nullptr;
            // Starting below zero lets a display with no overlap qualify, so a window lying off
            // every screen still gets a display here and the mouse is not consulted.
            juce::int64 bestArea = -1;
            for (const auto& d : displays)
            {
                const auto overlap = d.totalArea.getIntersection (*bounds);
                // Widened before multiplying, so the product is formed in 64 bits.
                const auto area = (juce::int64) overlap.getWidth() * overlap.getHeight();
                // On equal overlap the later display in the list wins.
                if (area >= bestArea)
                {
                    bestArea = area;
                    best = &d;
                }
            }
            if (best != nullptr)
                return best->userArea;
        }

        // Reached when there are no bounds, or when the display list is empty. Here the first
        // display containing the mouse wins.
        const juce::Displays::Display* chosen = nullptr;
        for (const auto& d : displays)
            if (d.totalArea.contains (mouse))
            {
                chosen = &d;
                break;
            }

        if (chosen == nullptr)
        {
            double nearest = 0.0;
            for (const auto& d : displays)
            {
                // Distance is measured to the display's centre, not its edge, so a large display
                // can lose to a small one whose edge is farther away. Equal distances go to the
                // later display.
                const auto distance = d.totalArea.getCentre().getDistanceFrom (mouse);
                if (chosen == nullptr || distance <= nearest)
                {
                    nearest = distance;
                    chosen = &d;
                }
            }
        }

        // Still null only if the list was empty, since the loop above accepts its first display
        // unconditionally.
        if (chosen == nullptr)
            chosen = primary;
        if (chosen == nullptr)
            return {};
        return chosen->userArea;
    }

    juce::Rectangle<int> freeArea (const juce::Component* c)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        std::optional<juce::Rectangle<int>> bounds;
        // A component that is not showing passes no bounds, which hands the choice to the mouse.
        if (c != nullptr && c->isShowing())
            bounds = c->getScreenBounds();
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        return freeAreaAmong (displays.displays, displays.getPrimaryDisplay(), bounds, mouse);
    }

    float fittedScale (float stored, juce::Rectangle<int> free)
    {
        float s = stored > 0.0f ? stored : 1.0f; // also NaN: not greater than 0
        s = juce::jmin (maxScale, s);
        if (s < minScale)
            s = minScale;

        // Both lie within 0.5..1.75, so the smaller does too.
        return free.getWidth() >= 1 && free.getHeight() >= 1 ? juce::jmin (s, largestScale (free)) : s;
    }

    float largestScale (juce::Rectangle<int> free)
    {
        if (free.getWidth() < 1 || free.getHeight() < 1)
            return maxScale;
        // The tighter direction decides. A free area of 1920 by 1040 gives 976 / 900 = 1.084 in
        // height and 1904 / 1240 = 1.535 in width, so the result is 1.084. The lower limit wins
        // over the fit: below a height of 514 the factor stays at 0.5 and the margin is no longer
        // kept.
        return juce::jlimit (minScale, maxScale, juce::jmin ((float) (free.getHeight() - 64) / (float) canvasHeight, (float) (free.getWidth() - 16) / (float) canvasWidth));
    }

    juce::Point<int> sizeAt (float scale)
    {
        return { juce::roundToInt ((float) canvasWidth * scale), juce::roundToInt ((float) canvasHeight * scale) };
    }

    Placement placeCanvas (int width, int height)
    {
        Placement p;
        const auto w = (float) width, h = (float) height;
        // Not held within minScale and maxScale, so the canvas follows whatever size the editor
        // really has. An editor of 1300 by 900 gives a scale of 1 with x = 30 and y = 0.
        p.scale = (width < 1 || height < 1) ? 1.0f : juce::jmin (h / (float) canvasHeight, w / (float) canvasWidth);
        // Rounded down so the canvas starts on a whole pixel; an odd pixel left over goes to the
        // right or bottom.
        p.x = std::floor ((w - (float) canvasWidth * p.scale) / 2.0f);
        p.y = std::floor ((h - (float) canvasHeight * p.scale) / 2.0f);
        return p;
    }

    juce::String rectangleText (juce::Rectangle<int> r)
    {
        return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
               + juce::String (r.getHeight());
    }

    juce::String fitLine (juce::Rectangle<int> window, juce::Rectangle<int> editor)
    {
        return "VORN FIT  window " + rectangleText (window) + "  editor " + rectangleText (editor) + "  inside "
               + (window.contains (editor) ? "yes" : "NO");
    }

    juce::String windowLine (bool nativeTitleBar, bool close, bool minimise, bool zoom, bool edges, juce::Rectangle<int> bounds)
    {
        return "VORN WINDOW  native " + yesNo (nativeTitleBar) + "  close " + yesNo (close) + "  minimise " + yesNo (minimise)
               + "  zoom " + yesNo (zoom) + "  edges resize " + yesNo (edges) + "  bounds " + rectangleText (bounds);
    }

    void freeShape (juce::Component& editor)
    {
        // Without a JUCE application object nothing is changed, so the editor's limits inside a
        // host stay in force.
        if (juce::JUCEApplicationBase::getInstance() == nullptr)
            return;

        if (auto* pluginEditor = dynamic_cast<juce::AudioProcessorEditor*> (&editor); pluginEditor != nullptr && pluginEditor->isResizable())
            if (auto* limits = pluginEditor->getConstrainer())
                if (limits->getFixedAspectRatio() != 0.0 || limits->getMaximumWidth() < freeLimit)
                {
                    // The condition above is false once this has run, so later calls skip it
                    // unless the limits are put back. The maximum is never set below the minimum.
                    limits->setFixedAspectRatio (0.0);
                    limits->setMaximumSize (juce::jmax (freeLimit, limits->getMinimumWidth()),
                                            juce::jmax (freeLimit, limits->getMinimumHeight()));
                }

        const bool check = checking();
        auto* top = editor.getTopLevelComponent();

        // Shared by all calls, so a line is written when the editor's screen rectangle changes
        // rather than on every tick.
        static juce::Rectangle<int> reported;
        if (check && top != &editor && editor.isShowing())
        {
            const auto e = editor.getScreenBounds();
            if (e != reported)
            {
                reported = e;
                writeLine (fitLine (top->getScreenBounds(), e));
            }
        }

        // The window is set up once it is on the screen. It keeps the framework's own title bar,
        // whose Options button is the way to the audio and MIDI device settings; its buttons
        // therefore stay on the right, clear of that button.
        auto* window = dynamic_cast<juce::DocumentWindow*> (top);
        // A window not yet on the desktop is left unmarked, so a later call tries again.
        if (window == nullptr || window == &editor || window->getProperties().contains (shapedProperty) || ! window->isOnDesktop())
            return;
        // Marked before the changes below, so a call they might lead back to returns early.
        window->getProperties().set (shapedProperty, true);

        const bool native = window->isUsingNativeTitleBar();
        // Read before the buttons and resizing change, so the position being corrected is the one
        // the window had. With a native title bar it is the content's rectangle, without the bar.
        auto r = native && window->getContentComponent() != nullptr ? window->getContentComponent()->getScreenBounds()
                                                                    : window->getScreenBounds();
        window->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
        window->setResizable (true, false);

        // A native title bar lies above the content and needs room there; the framework's own
        // is part of the window.
        const auto a = freeArea (window);
        const int room = native ? titleRoom : 0;
        // Moves the window inside the area and shrinks it if it is too large. With a native bar,
        // an area of 0 25 1440 875 becomes 0 57 1440 843, so content at y = 30 moves down to 57.
        // With no usable area the rectangle stays as it was.
        if (a.getWidth() > 0 && a.getHeight() - titleRoom > 0)
            r = r.constrainedWithin ({ a.getX(), a.getY() + room, a.getWidth(), a.getHeight() - room });
        window->setBounds (r);

        // With the framework's title bar the window's own borders resize it, not the peer's.
        if (auto* peer = window->getPeer(); peer != nullptr && check)
        {
            const auto flags = peer->getStyleFlags();
            // The bounds written are those asked for above, not read back from the window.
            writeLine (windowLine (window->isUsingNativeTitleBar(), (flags & juce::ComponentPeer::windowHasCloseButton) != 0,
                                   (flags & juce::ComponentPeer::windowHasMinimiseButton) != 0,
                                   (flags & juce::ComponentPeer::windowHasMaximiseButton) != 0,
                                   (flags & juce::ComponentPeer::windowIsResizable) != 0 || window->isResizable(), r));
        }
    }
}
