// Control ids of the installer's dialogs.
#pragma once

#define IDC_INSTALL_LABEL 106
#define IDC_TARGET 300
#define IDC_GROUP_FIRST 100
#define IDC_INSTALL_APPS 101
#define IDC_INSTALL_SAMPLES 102
#define IDC_INSTALL_PROGRAM 103
#define IDC_INSTALL_ART 104
#define IDC_INSTALL_ZEDA 105
#define IDC_DISK_PROMPT 200
#define IDC_SOURCE 201
