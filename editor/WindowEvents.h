#pragma once

// The window system's input that reached the program but waits unseen.
namespace vorn::window
{
    // JUCE's Linux message loop hands the display's events on only when its connection has new
    // bytes to read. Any call that waits for the server's answer (the pointer's place, which
    // JUCE asks for every tenth of a second, or the check for a finished picture) also reads the
    // events that arrived before the answer into the display's own queue, and those then wait
    // there unseen until the next byte comes: a click or a key stays unanswered until the pointer
    // moves again. This hands such queued events on, as the loop would; call it on the message
    // thread, often (the editor's refresh does). Nothing happens where there is no such queue.
    void deliverWaitingEvents();
}
