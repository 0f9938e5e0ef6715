#pragma once

namespace vorn::test
{
    // How many events the display's queue holds after a round trip to the server: the trip reads
    // everything that arrived before its answer into the queue and hands none of it on, as
    // happens when JUCE asks where the pointer is. 0 where there is no display.
    int readDisplayEventsIntoQueue();

    // Reads them so, again and again, until the queue holds at least count events (what the
    // server sends may take a moment to come) or two seconds have passed; how many it holds.
    int awaitEventsInQueue (int count);
}
