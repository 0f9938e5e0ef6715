#include "PluginHost.h"

#include "editor/ScreenTesting.h"
#include "support/CanvasLandmarks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using vorn::hosting::Player;
using vorn::hosting::PluginHost;

namespace
{
    constexpr const char* kOnScreen = "VORN_HOSTED_EDITOR_ON_SCREEN";
    // Two editors side by side at the canvas's own size, and room for their windows.
    constexpr const char* kScreen = "2600x1100x24";
    // A window may take this long to show its canvas on a loaded machine, and as long to go.
    constexpr int kWaitMs = 60000;

    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }

    // A picture of the whole screen, taken by the X tools while the host's messages keep flowing.
    juce::Image screenPicture()
    {
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("screen.png");
        file.deleteFile();
        juce::ChildProcess tool;
        if (! tool.start (juce::StringArray { "import", "-window", "root", "png:" + file.getFullPathName() }))
            return {};
        vorn::test::pumpUntil ([&tool]
                               { return ! tool.isRunning(); },
                               kWaitMs);
        if (tool.isRunning() || tool.getExitCode() != 0)
            return {};
        return juce::ImageFileFormat::loadFrom (file);
    }

    // A plug-in's editor in a window of its own at a place on the screen, as a host shows it;
    // the window closes with this.
    struct EditorWindow
    {
        EditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> at) : editor (plugin.createEditorIfNeeded())
        {
            if (editor == nullptr)
                return;
            editor->setTopLeftPosition (at);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
        }

        juce::Rectangle<int> area() const { return editor != nullptr && editor->isOnDesktop() ? editor->getScreenBounds() : juce::Rectangle<int>(); }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    // Waits until one picture of the screen shows every window's canvas; the last check of each.
    std::vector<testing::AssertionResult> awaitCanvases (std::vector<EditorWindow const*> const& windows)
    {
        std::vector<testing::AssertionResult> results;
        vorn::test::pumpUntil (
            [&]
            {
                const auto picture = screenPicture();
                results.clear();
                bool all = true;
                for (const auto* w : windows)
                {
                    results.push_back (vorn::test::showsCanvas (picture, w->area()));
                    all = all && results.back();
                }
                return all;
            },
            kWaitMs);
        return results;
    }

    class HostedEditorOnScreen : public testing::TestWithParam<const char*>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> make()
        {
            auto& host = PluginHost::of (GetParam());
            EXPECT_TRUE (host.problem().isEmpty()) << host.problem();
            juce::String whyNot;
            auto instance = host.create (48000.0, 512, whyNot);
            EXPECT_NE (instance, nullptr) << whyNot;
            return instance;
        }

        // Opens the plug-in's editor at a place, waits for its canvas and closes it again.
        static void openPaintAndClose (juce::AudioPluginInstance& plugin, juce::Point<int> at, juce::String const& what)
        {
            {
                EditorWindow window (plugin, at);
                ASSERT_NE (window.editor, nullptr) << what << ": no editor";
                EXPECT_EQ (plugin.getActiveEditor(), window.editor.get()) << what;
                const auto results = awaitCanvases ({ &window });
                EXPECT_TRUE (results.at (0)) << what;
            }
            EXPECT_EQ (plugin.getActiveEditor(), nullptr) << what << ": the editor is gone with its window";
            vorn::test::pumpFor (100);
        }
    };

    // Opens the editor twice in a row in one instance, then two instances with their editors
    // open at once; every window shows the canvas, every close leaves an instance that
    // plays.
    TEST_P (HostedEditorOnScreen, opens_paints_and_closes_twice_in_a_row_and_two_at_once)
    {
        if (! onScreen())
        {
            vorn::test::runOnScreen (kOnScreen, juce::String ("Formats/HostedEditorOnScreen.*/") + GetParam(), 1, kScreen);
            return;
        }

        auto first = make();
        ASSERT_NE (first, nullptr);
        ASSERT_TRUE (first->hasEditor());
        Player player (*first);
        player.prepare (48000.0, 512);
        for (int round = 1; round <= 2; ++round)
        {
            openPaintAndClose (*first, { 0, 0 }, "opening " + juce::String (round));
            EXPECT_GT (player.play (0.1, true).blocks, 0);
        }

        auto second = make();
        ASSERT_NE (second, nullptr);
        {
            // The second opens once the first shows its canvas, as a user opens one after the other.
            EditorWindow a (*first, { 0, 0 });
            ASSERT_NE (a.editor, nullptr);
            EXPECT_TRUE (awaitCanvases ({ &a }).at (0)) << "the first, alone";
            EditorWindow b (*second, { 1300, 0 });
            ASSERT_NE (b.editor, nullptr);
            EXPECT_FALSE (a.area().intersects (b.area())) << a.area().toString() << " and " << b.area().toString();
            const auto results = awaitCanvases ({ &a, &b });
            EXPECT_TRUE (results.at (0)) << "the first of two";
            EXPECT_TRUE (results.at (1)) << "the second of two";
        }
        EXPECT_EQ (first->getActiveEditor(), nullptr);
        EXPECT_EQ (second->getActiveEditor(), nullptr);
        const auto report = player.play (0.1, true);
        EXPECT_EQ (report.nonFinite, 0);
        EXPECT_GT (report.blocks, 0);
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorOnScreen, testing::Values ("VST3", "LV2"),
                              [] (const auto& info)
                              { return std::string (info.param); });
}
