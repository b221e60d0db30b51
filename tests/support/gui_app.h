// The application object a GUI test program runs under (see gui_main.cpp).
#pragma once

class wxApp;

wxApp* MakeGuiTestApp();
