// Command and control ids of Korva's resources (korva.rc). Shared by the resource script and the
// program, so plain #defines. The command numbers are the ones the frame's command dispatcher
// switches on; never renumber them.
#pragma once

// ---- Menu commands ------------------------------------------------------------------------------

// File
#define IDM_NEW 300
#define IDM_OPEN 301
#define IDM_IMPORT 302
#define IDM_SAVE 303
#define IDM_SAVE_AS 304
#define IDM_EXPORT 305
#define IDM_DELETE 306
#define IDM_PAGE_SETUP 307
#define IDM_PRINT 308
#define IDM_PRINTER_SETUP 309
#define IDM_EXIT 310
#define IDM_ABOUT 311
#define IDM_NEW_WINDOW 315
#define IDM_BROWSE_PALETTE 316

// Edit
#define IDM_UNDO 350
#define IDM_CUT 351
#define IDM_COPY 352
#define IDM_PASTE 353
#define IDM_CLEAR 354
#define IDM_CLIP_FORMAT 355
#define IDM_PASTE_LINK 357
#define IDM_BLOCK_SELECT 358
#define IDM_SELECT 359
#define IDM_SELECT_NEXT 360
#define IDM_SELECT_ALL 361
#define IDM_MODIFY_SYMBOL_ID 365

// Draw menu and tool buttons (the tool button of tool n has the window id n)
#define IDM_SELECTOR 400
#define IDM_ZOOM_AREA 401
#define IDM_ARC 402
#define IDM_CIRCLE 403
#define IDM_CURVE 404
#define IDM_ELLIPTICAL_ARC 405
#define IDM_ELLIPSE 406
#define IDM_FREEHAND 407
#define IDM_HORZ_VERT_LINE 408
#define IDM_LINE 409
#define IDM_PARABOLA 410
#define IDM_PIE 411
#define IDM_POLYLINE 412
#define IDM_ROUNDED_RECTANGLE 413
#define IDM_RECTANGLE 414
#define IDM_SQUARE 415
#define IDM_TEXT 416
#define IDM_TEXT_BLOCKS 417

// View
#define IDM_ZOOM 420
#define IDM_VIEW_ACTUAL 450
#define IDM_VIEW_ALL 451
#define IDM_VIEW_USED 452
#define IDM_VIEW_PREV 453
#define IDM_SHOW_CROSSHAIRS 455
#define IDM_DIMENSIONS 456
#define IDM_GRID_RULERS 457
#define IDM_STATUS 458
#define IDM_REDRAW 459
#define IDM_VIEW_PAGE 460
#define IDM_SHOW_PAGES 461
#define IDM_SAVE_SETTINGS 462

// Graphics
#define IDM_PEN 500
#define IDM_GRAPHICS_TEXT 501
#define IDM_COLOR 502
#define IDM_ROTATE 503
#define IDM_FLIP_HORIZ 504
#define IDM_FLIP_VERT 505
#define IDM_ARRAY 506
#define IDM_GROUP 507
#define IDM_UNGROUP 508
#define IDM_CONNECT_OPEN 509
#define IDM_CONNECT_CLOSED 510
#define IDM_MOVE_TO_FRONT 511
#define IDM_MOVE_TO_BACK 512

// Data
#define IDM_DEFINE_TABLE 551
#define IDM_BASED_ON 552
#define IDM_MODIFY_DATA 553
#define IDM_SORT_TABLE 554
#define IDM_REPLACE_ICON 555
#define IDM_MODIFY_OBJECT 556
#define IDM_REPORTS 562
#define IDM_RENAME_TABLE 565
#define IDM_DEFINE_LINK 601
#define IDM_EXECUTE_LINK 602
#define IDM_GO_BACK 603
#define IDM_LINK_MODE_EDIT 605
#define IDM_LINK_MODE_EXECUTE 606
#define IDM_GO_BACK_LEVELS 608
#define IDM_DEFINE_ATTRIBUTES 1102  // no menu item: sent for Define Table on a table or data symbol

// Formula
#define IDM_DEFINE_FORMULA 557
#define IDM_ATTACH_AREA 558
#define IDM_SHOW_AREA 559
#define IDM_RECALCULATE 561
#define IDM_ATTACH_OBJECTS 563
#define IDM_SHOW_ATTACHED_OBJ 777

// Options
#define IDM_SHOW_OBJECT_PALETTE 650
#define IDM_SHOW_RULERS 651
#define IDM_SHOW_TOOLS 652
#define IDM_SNAP 653
#define IDM_PREFERENCES 654
#define IDM_SHOW_GRID 655
#define IDM_SET_BASED_ON 656

// Help
#define IDM_HELP_INDEX 751
#define IDM_HELP_KEYBOARD 752
#define IDM_HELP_COMMANDS 753
#define IDM_HELP_PROCEDURES 754
#define IDM_HELP_USING 755

// Commands the canvas sends to the frame; no menu item carries them.
#define IDM_FOLLOW_LINK 607
#define IDM_MODIFY_FORMULA 725

// ---- Dialog controls ----------------------------------------------------------------------------
// IDOK (1) and IDCANCEL (2) are the usual OK and Cancel buttons; OK buttons numbered 1003 are
// called IDC_OK_1003 where a dialog has them.
#define IDC_OK_1003 1003

// "ZOOMFIX": the six zoom factors
#define IDC_ZOOM_1_8X 100
#define IDC_ZOOM_1_4X 101
#define IDC_ZOOM_1_2X 102
#define IDC_ZOOM_2X 120
#define IDC_ZOOM_4X 121
#define IDC_ZOOM_8X 122

// "ViewRuler"
#define IDC_RULER_ACROSS 1001
#define IDC_RULER_ACROSS_SPIN 1002
#define IDC_RULER_DOWN 1003
#define IDC_RULER_DOWN_SPIN 1004
#define IDC_SHOW_POSITION 1007
#define IDC_GRID_ACROSS 1010
#define IDC_GRID_ACROSS_SPIN 1011
#define IDC_GRID_DOWN 1012
#define IDC_GRID_DOWN_SPIN 1013
#define IDC_RULER_CENTIMETERS 1015
#define IDC_RULER_INCHES 1016

// "ViewStatus"
#define IDC_STATUS_COORDINATES 1001
#define IDC_STATUS_DIMENSIONS 1002
#define IDC_STATUS_FREE_MEMORY 1003
#define IDC_STATUS_SNAP 1005
#define IDC_STATUS_SHOW 1009

// "DIMENSION": unit buttons 100 to 114 in this order
#define IDC_UNIT_IN 100
#define IDC_UNIT_FT 101
#define IDC_UNIT_YD 102
#define IDC_UNIT_MI 103
#define IDC_UNIT_MM 104
#define IDC_UNIT_CM 105
#define IDC_UNIT_M 106
#define IDC_UNIT_KM 107
#define IDC_UNIT_SEC 108
#define IDC_UNIT_MIN 109
#define IDC_UNIT_HRS 110
#define IDC_UNIT_DAY 111
#define IDC_UNIT_WK 112
#define IDC_UNIT_MON 113
#define IDC_UNIT_YR 114
#define IDC_DIM_SCALE 115
#define IDC_DIM_SCALE_LABEL 116
#define IDC_DIM_SCALE_SPIN 123
#define IDC_DIM_INCHES 200
#define IDC_DIM_CENTIMETERS 201

// "PREFERENCES"
#define IDC_PREF_AUTO_CALC 700
#define IDC_PREF_DRAW_PATTERNS 702
#define IDC_PREF_DRAW_BASED_ON 703
#define IDC_PREF_TEXT_PROOF 121
#define IDC_PREF_TEXT_DRAFT 122
#define IDC_PREF_TEXT_HIDE 123
#define IDC_PREF_EXPORT_NAME 705
#define IDC_PREF_EXPORT_HEIGHT 706
#define IDC_PREF_EXPORT_WIDTH 707
#define IDC_PREF_ROTATION 708
#define IDC_PREF_ROTATION_SPIN 709
#define IDC_PREF_CORNER_HEIGHT 710
#define IDC_PREF_CORNER_HEIGHT_SPIN 711
#define IDC_PREF_CORNER_WIDTH 712
#define IDC_PREF_CORNER_WIDTH_SPIN 713

// "PRINTSETUP"
#define IDC_PRINTER_SETUP 101
#define IDC_PRINTER_LIST 852

// "PAGESETUP"
#define IDC_PAPER_A 400
#define IDC_PAPER_B 401
#define IDC_PAPER_C 402
#define IDC_PAPER_D 403
#define IDC_PAPER_E 404
#define IDC_PAPER_CUSTOM 405
#define IDC_PAGE_HEIGHT 406
#define IDC_PAGE_HEIGHT_SPIN 407
#define IDC_PAGE_WIDTH 408
#define IDC_PAGE_WIDTH_SPIN 409
#define IDC_PORTRAIT 410
#define IDC_LANDSCAPE 411
#define IDC_PAGE_INCH 412
#define IDC_PAGE_CM 413
#define IDC_MARGIN_LEFT 761
#define IDC_MARGIN_LEFT_SPIN 762
#define IDC_MARGIN_TOP 763
#define IDC_MARGIN_TOP_SPIN 764
#define IDC_MARGIN_RIGHT 765
#define IDC_MARGIN_RIGHT_SPIN 766
#define IDC_MARGIN_BOTTOM 767
#define IDC_MARGIN_BOTTOM_SPIN 768

// "SYMBOLID"
#define IDC_SYMBOL_ID 1500

// "CLIPFORM": paste from 201-205, copy to 206-210
#define IDC_PASTE_KORVA 201
#define IDC_PASTE_BIFF 202
#define IDC_PASTE_ZEZ_UDOR 203
#define IDC_PASTE_BITMAP 204
#define IDC_PASTE_TEXT 205
#define IDC_COPY_KORVA 206
#define IDC_COPY_BIFF 207
#define IDC_COPY_ZEZ_UDOR 208
#define IDC_COPY_BITMAP 209
#define IDC_COPY_PICTURE 210

// Lists and fields shared by the data dialogs
#define IDC_NAME_EDIT 850
#define IDC_TABLE_LIST 1401
#define IDC_ATTRIBUTE_LIST 1402

// "SORTFORM"
#define IDC_SORT_ASCEND 106
#define IDC_SORT_DESCEND 107

// "MODOBJECT"
#define IDC_MODOBJ_PREV 878
#define IDC_MODOBJ_DELETE 1005
#define IDC_MODOBJ_NEXT 1010
#define IDC_MODOBJ_TABLE 1201
#define IDC_MODOBJ_SHOW_DISPLAY 1215
#define IDC_MODOBJ_VALUE 1413

// "NEWNAME" and "BLDTABLE"
#define IDC_NEWNAME_PROMPT 104
#define IDC_TABLE_NAME 1201

// "REPORT"
#define IDC_REPORT_FEATURES 103
#define IDC_REPORT_PREC_LABEL 124
#define IDC_REPORT_COPIES_LABEL 126
#define IDC_REPORT_COPIES 127
#define IDC_REPORT_TOTAL 129
#define IDC_REPORT_AVERAGE 130
#define IDC_REPORT_PREC_SPIN 131
#define IDC_REPORT_WIDTH_SPIN 133
#define IDC_REPORT_HEADING 201
#define IDC_REPORT_PAGE_NUMBER 202
#define IDC_REPORT_USED_WIDTH 203
#define IDC_REPORT_DATE 204
#define IDC_REPORT_TIME 205
#define IDC_REPORT_DOUBLE 206
#define IDC_REPORT_COLUMNS 207
#define IDC_REPORT_COLUMN_HEADING 208
#define IDC_REPORT_COLUMN_WIDTH 209
#define IDC_REPORT_HEADER 333
#define IDC_REPORT_COPIES_SPIN 500
#define IDC_REPORT_ADD 1004
#define IDC_REPORT_DELETE 1005
#define IDC_REPORT_MODIFY 1006
#define IDC_REPORT_TABLE_NAME 1201
#define IDC_REPORT_PREC 1207

// "ABOUTBOX"
#define IDC_ABOUT_ICON 100

// ---- Menu "FormulaMenu" of the formula dialogs
// ----------------------------------------------------
#define IDM_FORMULA_UNDO 18
#define IDM_FORMULA_CUT 20
#define IDM_FORMULA_COPY 25
#define IDM_FORMULA_PASTE 30
#define IDM_FORMULA_CLEAR 35

// ---- Menu "KRV_ICON_EDIT" of the icon editor
// ------------------------------------------------------
#define IDM_ICON_CLEAR 501
#define IDM_ICON_RESTORE 502
#define IDM_ICON_SAVE 503
#define IDM_ICON_QUIT 504
#define IDM_ICON_GRID_ON 801
#define IDM_ICON_GRID_OFF 802
#define IDM_ICON_DRAW_STRAIGHT 803
#define IDM_ICON_SIZE_SMALL 901
#define IDM_ICON_SIZE_MEDIUM 902
#define IDM_ICON_SIZE_LARGE 903
#define IDM_ICON_SIZE_X_LARGE 904
#define IDM_ICON_RED 1001
#define IDM_ICON_GREEN 1002
#define IDM_ICON_BLUE 1003
#define IDM_ICON_YELLOW 1004
#define IDM_ICON_MAGENTA 1005
#define IDM_ICON_CYAN 1006
#define IDM_ICON_WHITE 1007
#define IDM_ICON_BLACK 1008
