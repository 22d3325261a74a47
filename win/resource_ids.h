// Ids of the program's resources, shared by the resource script and the code.
#pragma once

#define IDI_RETRAX 128
#define IDD_ABOUT 100
#define IDD_NAMES 131
#define IDC_NAME_A 1000
#define IDC_NAME_B 1001
#define IDC_ABOUT_VERSION 1002
#define IDC_ABOUT_NOTICE 1003
