// The four toolkit classes the formula dialogs derive from (Menu, DialogBoxView, ListBox and
// ComboBox), made known to the class library as persistent classes so that an object stream can
// create them by class name.
#pragma once

// Registers the four classes, in that order, once per run; later calls do nothing. True when
// every class is registered.
bool RegisterToolkitClasses();
