#!/usr/bin/env python3
"""The layering check run on small trees: a clean one passes, each planted fault is found."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")

TABLE = """# target kind folders dependencies
vorn_model CORE model
vorn_engine CORE engine vorn_model
vorn_pad CORE pad vorn_model
vorn_processor CORE processor vorn_model,vorn_engine,vorn_pad
vorn_style WINDOW editor/style vorn_model
vorn_pad_ui WINDOW pad/ui vorn_processor,vorn_style
vorn_editor WINDOW editor vorn_processor,vorn_style,vorn_pad_ui
"""

CLEAN = {
    "model/Table.h": '#pragma once\n#include <juce_core/juce_core.h>\n',
    "engine/Voice.h": '#pragma once\n#include "model/Table.h"\n#include "Local.h"\n',
    "engine/Local.h": "#pragma once\n",
    "engine/Voice.cpp": '#include "engine/Voice.h"\n#include <juce_audio_basics/juce_audio_basics.h>\n',
    "pad/Pad.h": '#pragma once\n#include "model/Table.h"\n#include <juce_graphics/juce_graphics.h>\n',
    "processor/Processor.h": '#pragma once\n#include "engine/Voice.h"\n#include "pad/Pad.h"\n'
                             "#include <juce_audio_processors/juce_audio_processors.h>\n",
    "editor/style/Look.h": '#pragma once\n#include <juce_gui_basics/juce_gui_basics.h>\n',
    "pad/ui/Panel.h": '#pragma once\n#include "editor/style/Look.h"\n#include "pad/Pad.h"\n',
    "editor/Editor.cpp": '#include "pad/ui/Panel.h"\n#include "processor/Processor.h"\n#include "BinaryData.h"\n'
                         "#include <JuceHeader.h>\n",
    "tests/engine/VoiceTest.cpp": '#include "engine/Voice.h"\n#include "support/Rig.h"\n',
    "tests/support/Rig.h": "#pragma once\n",
    "tests/pad/ui/PanelTest.cpp": '#include "pad/ui/Panel.h"\n#include <juce_gui_extra/juce_gui_extra.h>\n',
    "tests/hosting/Host.cpp": "#include <juce_gui_extra/juce_gui_extra.h>\n",
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        table = os.path.join(root, "layers.txt")
        with open(table, "w", encoding="utf-8") as f:
            f.write(TABLE)
        result = subprocess.run([sys.executable, CHECK, root, table], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_layers_passes(self):
        code, out = run(CLEAN)
        self.assertEqual(code, 0, out)

    def test_each_planted_fault_is_found(self):
        cases = [
            ("engine/Voice.cpp", "#include <juce_gui_basics/juce_gui_basics.h>\n",
             "engine/Voice.cpp:3: vorn_engine is headless but includes <juce_gui_basics/juce_gui_basics.h>"),
            ("processor/Processor.h", "#include <JuceHeader.h>\n", "vorn_processor is headless but includes <JuceHeader.h>"),
            ("model/Table.h", '#include "juce_gui_extra/juce_gui_extra.h"\n', "vorn_model is headless"),
            ("engine/Voice.h", '#include "processor/Processor.h"\n',
             "vorn_engine includes processor/Processor.h of vorn_processor, which it does not depend on"),
            ("engine/Voice.h", '#include "pad/Pad.h"\n', "vorn_engine includes pad/Pad.h of vorn_pad"),
            ("processor/Processor.h", '#include "pad/ui/Panel.h"\n', "vorn_processor includes pad/ui/Panel.h of vorn_pad_ui"),
            ("pad/Pad.h", '#include "ui/Panel.h"\n', "vorn_pad includes pad/ui/Panel.h of vorn_pad_ui"),
            ("editor/style/Look.h", '#include "editor/Editor.cpp"\n', "vorn_style includes editor/Editor.cpp of vorn_editor"),
            ("tests/engine/VoiceTest.cpp", '#include "pad/ui/Panel.h"\n',
             "a test of the core includes pad/ui/Panel.h of the window library vorn_pad_ui"),
            ("tests/engine/VoiceTest.cpp", "#include <juce_gui_basics/juce_gui_basics.h>\n", "a test of the core includes"),
            ("engine/dsp/Filter.h", "#pragma once\n", "engine/dsp/Filter.h: its folder engine/dsp belongs to no library"),
        ]
        for path, line, expected in cases:
            with self.subTest(path=path, line=line):
                files = dict(CLEAN)
                files[path] = files.get(path, "") + line
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
