/* The grammar of the formula language. Every expression belongs to one class - number (constants
   only), data (holds a name), text, pair and concat (joined by "&"), truth, condition - and the
   productions fix which operators and functions apply to which mixtures of classes. Each action
   builds its element through the node factory; the first syntax error ends the compilation. */

%define api.pure full
%define api.prefix {kcalc_yy}
%define api.token.prefix {TOKEN_}
%parse-param {kcalc::ParseContext& context}
%lex-param {kcalc::ParseContext& context}

%code requires {
#include "parser.h"
}

%code {
#include "factory.h"
#include "scanner.h"
#include "kcalc/tracked.h"

/* One stack of fixed depth, so that an error leaving by an exception leaves nothing allocated. */
#define YYINITDEPTH 10000
#define YYMAXDEPTH 10000

int kcalc_yylex(KCALC_YYSTYPE* value, kcalc::ParseContext& context);
void kcalc_yyerror(kcalc::ParseContext& context, const char* message);

using kcalc::MakeNode;
static KcfNode* Node(int kind, std::vector<KcfNode*> children) {
    return MakeNode(kind, std::move(children));
}
}

%union {
    KcfNode* node;
    const char* text;
    int kind;
}

%token <text> INTEGER 257 REAL 258 STRING 259 NAME 260
%token NOT 261 SQRT 262 LOG 269 LN 270 EXP 271 ABS 272 INT 273 VALUE 274 SUM 275 AVG 277
%token PRODUCT 278 COUNT 280 SORT 281 MEDIAN 282 TMAX 283 TMIN 284 SQ 285 STD 286 STDP 287
%token VAR 288 VARP 289 FACT 290 SIN 291 COS 292 TAN 293 ASIN 294 ACOS 295 ATAN 296 SINH 297
%token COSH 298 TANH 299 ASINH 300 ACOSH 301 ATANH 302 ROUND 304 MIN 305 MAX 306 DATE 307
%token TIME 308 DATEVALUE 309 TIMEVALUE 310 TRUE 311 FALSE 312 PI 313 E 314 RAND 315
%token UPPER 316 LOWER 317 TRIM 318 LEN 319 NPER 322 PMT 323 PPMT 324 PV 325 FV 326 NPV 327
%token SLN 328 DDB 329 VDB 330 SYD 331 END 332
%token EQ 334 LT 335 GT 336 LTEQ 337 GTEQ 338 NOTEQ 339 OR 340 AND 341 CAT 342

%type <node> number data text pair concat truth condition qualified name
%type <kind> function data_function text_function two_argument five_argument comparison

%precedence NOT
%left OR
%left AND
%left CAT
%left '+' '-'
%left '*' '/'
%left '^'
%precedence UNARY

%%

formula:
    %empty
  | formula line
  ;

line:
    END
  | number END      { context.SetRoot($1); }
  | condition END   { context.SetRoot($1); }
  | data END        { context.SetRoot($1); }
  | text END        { context.SetRoot($1); }
  | concat END      { context.SetRoot($1); }
  ;

number:
    INTEGER                    { $$ = kcalc::MakeLeaf(257, $1); }
  | REAL                       { $$ = kcalc::MakeLeaf(258, $1); }
  | '(' number ')'             { $$ = $2; }
  | number '+' number          { $$ = Node(263, {$1, $3}); }
  | number '-' number          { $$ = Node(264, {$1, $3}); }
  | number '*' number          { $$ = Node(265, {$1, $3}); }
  | number '/' number          { $$ = Node(266, {$1, $3}); }
  | number '^' number          { $$ = Node(321, {$1, $3}); }
  | '-' number %prec UNARY     { $$ = Node(267, {$2}); }
  | '+' number %prec UNARY     { $$ = Node(268, {$2}); }
  | function '(' number ')'    { $$ = Node($1, {$3}); }
  | VALUE '(' text ')'         { $$ = Node(274, {$3}); }
  | five_argument '(' number ',' number ',' number ',' number ',' number ')'
                               { $$ = Node($1, {$3, $5, $7, $9, $11}); }
  | PPMT '(' number ',' number ',' number ',' number ',' number ',' number ')'
                               { $$ = Node(324, {$3, $5, $7, $9, $11, $13}); }
  | VDB '(' number ',' number ',' number ',' number ',' number ',' number ',' number ')'
                               { $$ = Node(330, {$3, $5, $7, $9, $11, $13, $15}); }
  | SLN '(' number ',' number ',' number ')'
                               { $$ = Node(328, {$3, $5, $7}); }
  | SYD '(' number ',' number ',' number ',' number ')'
                               { $$ = Node(331, {$3, $5, $7, $9}); }
  | NPV '(' number ',' data ')'
                               { $$ = Node(327, {$3, $5}); }
  | PI                         { $$ = kcalc::MakeConstant(313); }
  | PI '(' ')'                 { $$ = kcalc::MakeConstant(313); }
  | E                          { $$ = kcalc::MakeConstant(314); }
  | E '(' ')'                  { $$ = kcalc::MakeConstant(314); }
  | two_argument '(' number ',' number ')'
                               { $$ = Node($1, {$3, $5}); }
  | DATE '(' ')'               { $$ = Node(307, {}); }
  | TIME '(' ')'               { $$ = Node(308, {}); }
  ;

data:
    qualified
  | name
  | '(' data ')'               { $$ = $2; }
  | data '+' data              { $$ = Node(263, {$1, $3}); }
  | data '-' data              { $$ = Node(264, {$1, $3}); }
  | data '*' data              { $$ = Node(265, {$1, $3}); }
  | data '/' data              { $$ = Node(266, {$1, $3}); }
  | data '^' data              { $$ = Node(321, {$1, $3}); }
  | number '+' data            { $$ = Node(263, {$1, $3}); }
  | number '-' data            { $$ = Node(264, {$1, $3}); }
  | number '*' data            { $$ = Node(265, {$1, $3}); }
  | number '/' data            { $$ = Node(266, {$1, $3}); }
  | number '^' data            { $$ = Node(321, {$1, $3}); }
  | data '+' number            { $$ = Node(263, {$1, $3}); }
  | data '-' number            { $$ = Node(264, {$1, $3}); }
  | data '*' number            { $$ = Node(265, {$1, $3}); }
  | data '/' number            { $$ = Node(266, {$1, $3}); }
  | data '^' number            { $$ = Node(321, {$1, $3}); }
  | '-' data %prec UNARY       { $$ = Node(267, {$2}); }
  | '+' data %prec UNARY       { $$ = Node(268, {$2}); }
  | function '(' data ')'      { $$ = Node($1, {$3}); }
  | data_function '(' data ')' { $$ = Node($1, {$3}); }
  | VALUE '(' qualified ')'    { $$ = Node(274, {$3}); }
  | LEN '(' text ')'           { $$ = Node(319, {$3}); }
  | LEN '(' concat ')'         { $$ = Node(319, {$3}); }
  | two_argument '(' number ',' data ')'  { $$ = Node($1, {$3, $5}); }
  | two_argument '(' data ',' number ')'  { $$ = Node($1, {$3, $5}); }
  | two_argument '(' data ',' data ')'    { $$ = Node($1, {$3, $5}); }
  ;

text:
    STRING                          { $$ = kcalc::MakeLeaf(259, $1); }
  | text_function '(' data ')'      { $$ = Node($1, {$3}); }
  | text_function '(' concat ')'    { $$ = Node($1, {$3}); }
  | text_function '(' text ')'      { $$ = Node($1, {$3}); }
  ;

pair:
    number CAT number     { $$ = Node(342, {$1, $3}); }
  | number CAT data       { $$ = Node(342, {$1, $3}); }
  | number CAT text       { $$ = Node(342, {$1, $3}); }
  | data CAT number       { $$ = Node(342, {$1, $3}); }
  | data CAT data         { $$ = Node(342, {$1, $3}); }
  | data CAT text         { $$ = Node(342, {$1, $3}); }
  | text CAT number       { $$ = Node(342, {$1, $3}); }
  | text CAT data         { $$ = Node(342, {$1, $3}); }
  | text CAT text         { $$ = Node(342, {$1, $3}); }
  ;

concat:
    pair
  | pair CAT pair         { $$ = Node(342, {$1, $3}); }
  | pair CAT number       { $$ = Node(342, {$1, $3}); }
  | pair CAT data         { $$ = Node(342, {$1, $3}); }
  | pair CAT text         { $$ = Node(342, {$1, $3}); }
  | number CAT pair       { $$ = Node(342, {$1, $3}); }
  | data CAT pair         { $$ = Node(342, {$1, $3}); }
  | text CAT pair         { $$ = Node(342, {$1, $3}); }
  ;

truth:
    TRUE                  { $$ = kcalc::MakeConstant(311); }
  | FALSE                 { $$ = kcalc::MakeConstant(312); }
  ;

condition:
    truth
  | number comparison number{ $$ = Node($2, {$1, $3}); }
  | number comparison data  { $$ = Node($2, {$1, $3}); }
  | number comparison text  { $$ = Node($2, {$1, $3}); }
  | number comparison concat{ $$ = Node($2, {$1, $3}); }
  | data comparison number  { $$ = Node($2, {$1, $3}); }
  | data comparison data    { $$ = Node($2, {$1, $3}); }
  | data comparison text    { $$ = Node($2, {$1, $3}); }
  | data comparison concat  { $$ = Node($2, {$1, $3}); }
  | text comparison number  { $$ = Node($2, {$1, $3}); }
  | text comparison data    { $$ = Node($2, {$1, $3}); }
  | text comparison text    { $$ = Node($2, {$1, $3}); }
  | text comparison concat  { $$ = Node($2, {$1, $3}); }
  | concat comparison number{ $$ = Node($2, {$1, $3}); }
  | concat comparison data  { $$ = Node($2, {$1, $3}); }
  | concat comparison text  { $$ = Node($2, {$1, $3}); }
  | concat comparison concat{ $$ = Node($2, {$1, $3}); }
  | data EQ truth              { $$ = Node(334, {$1, $3}); }
  | truth EQ data              { $$ = Node(334, {$1, $3}); }
  | truth EQ truth             { $$ = Node(334, {$1, $3}); }
  | data NOTEQ truth           { $$ = Node(339, {$1, $3}); }
  | truth NOTEQ data           { $$ = Node(339, {$1, $3}); }
  | truth NOTEQ truth          { $$ = Node(339, {$1, $3}); }
  | condition AND condition    { $$ = Node(341, {$1, $3}); }
  | condition OR condition     { $$ = Node(340, {$1, $3}); }
  | NOT condition              { $$ = Node(261, {$2}); }
  | '(' condition ')'          { $$ = $2; }
  ;

qualified:
    NAME { context.SaveFirstName(); } '.' NAME
        { $$ = context.MakeQualified(); }
  ;

name:
    NAME                  { $$ = kcalc::MakeName(context.scanner.name_value()); }
  ;

comparison:
    EQ      { $$ = 334; }
  | LT      { $$ = 335; }
  | GT      { $$ = 336; }
  | LTEQ    { $$ = 337; }
  | GTEQ    { $$ = 338; }
  | NOTEQ   { $$ = 339; }
  ;

function:
    SQRT { $$ = 262; } | LN { $$ = 270; } | LOG { $$ = 269; } | EXP { $$ = 271; }
  | ABS { $$ = 272; } | SUM { $$ = 275; } | AVG { $$ = 277; } | PRODUCT { $$ = 278; }
  | COUNT { $$ = 280; } | MEDIAN { $$ = 282; } | TMAX { $$ = 283; } | TMIN { $$ = 284; }
  | SQ { $$ = 285; } | FACT { $$ = 290; } | SIN { $$ = 291; } | COS { $$ = 292; }
  | TAN { $$ = 293; } | ASIN { $$ = 294; } | ACOS { $$ = 295; } | ATAN { $$ = 296; }
  | SINH { $$ = 297; } | COSH { $$ = 298; } | TANH { $$ = 299; } | ASINH { $$ = 300; }
  | ACOSH { $$ = 301; } | ATANH { $$ = 302; } | INT { $$ = 273; } | RAND { $$ = 315; }
  | DATEVALUE { $$ = 309; } | TIMEVALUE { $$ = 310; }
  ;

data_function:
    SORT { $$ = 281; } | STD { $$ = 286; } | STDP { $$ = 287; } | VAR { $$ = 288; }
  | VARP { $$ = 289; }
  ;

text_function:
    UPPER { $$ = 316; } | LOWER { $$ = 317; } | TRIM { $$ = 318; }
  ;

two_argument:
    ROUND { $$ = 304; } | MIN { $$ = 305; } | MAX { $$ = 306; }
  ;

five_argument:
    NPER { $$ = 322; } | PMT { $$ = 323; } | PV { $$ = 325; } | FV { $$ = 326; }
  | DDB { $$ = 329; }
  ;

%%

int kcalc_yylex(KCALC_YYSTYPE* value, kcalc::ParseContext& context) {
    const int token = context.scanner.Next();
    value->text = context.scanner.token_text().c_str();
    return token;
}

/* A syntax error, and a stack that is full, end the compilation with 501. */
void kcalc_yyerror(kcalc::ParseContext&, const char*) {
    RaiseFormulaError(KcfSyntaxError, kcalc::ScanPosition());
}
