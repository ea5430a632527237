/* Gives four dialog controls distinct ids, from 101 to 104. */
#define IDC_WHAT 101
#define IDC_CASE 102
#define IDC_UP 103
#define IDC_DOWN 104
