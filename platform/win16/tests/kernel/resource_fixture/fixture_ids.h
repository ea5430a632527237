/* Ids of the resources the win16 kernel tests read back. */
#ifndef FIXTURE_IDS_H
#define FIXTURE_IDS_H

#define IDD_NUMBERED    100
#define IDC_NAME        101
/* Comes to 102, the id the dialog test expects for its list box, so the resource compiler has to
   evaluate the expression. */
#define IDC_LIST        (IDC_NAME + 1)
#define IDC_COMBO       103
#define IDM_UNDO        18
#define IDM_CUT         20
#define IDM_COPY        25
#define IDM_PASTE       30
#define IDM_CLEAR       35
#define IDM_HELP        40
#define IDS_TITLE       1
/* String tables are stored in blocks of 16 ids: 15 closes the first block and 16 opens the second. */
#define IDS_LAST_IN_BLOCK 15
#define IDS_NEXT_BLOCK  16
#define IDS_FAR         1000
#define DIALOG_FONT_SIZE 8

int not_read_by_the_compiler(void);

#endif
