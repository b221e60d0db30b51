// Windows made after their parent reach assistive technology.
//
// wx places each child window into its parent's GTK container directly, past the container's
// "add", and takes it out again only through "remove". GTK tells assistive technology about
// a container's new children from "add" alone, so a screen reader (over AT-SPI) never learns
// of a panel or a control made after the window was first read, and keeps those it read
// even once they are gone. Announcing each such change as GTK announces its own keeps the
// tree a screen reader reads the same as the windows on the screen.
#pragma once

namespace platform {

// From now on every window put into or taken out of a wx container is announced to
// assistive technology, and a notebook's tab taken out answers as gone. Does nothing when the accessibility bridge is
// off (NO_AT_BRIDGE=1) or on toolkits other than GTK. Call once, after the toolkit is up; later calls do nothing.
void AnnounceWindowChanges();

}  // namespace platform
