#pragma once

// Fixed pause between protocol steps. Does not yield to the message loop; a serial port
// keeps receiving into its buffer meanwhile. Monotonic, so no wait outlives midnight.
void Warte(double ms);
