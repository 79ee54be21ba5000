; A Modern UI wizard whose finish page starts the product it installed (its
; "Run" box ticked, as such pages come), and which records the product
; under the key it is built with, so that a test can give it another key
; than the disc's description names:
;   makensis -V2 -DPRODUCT_FILE=ABSOLUTE_PATH -DOUTFILE=ABSOLUTE_PATH -DKEY=KEY finish.nsi
Unicode true
!include "MUI2.nsh"
Name "Walk Test Finish"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\Walk Test Finish"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Example.exe"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Section
  SetOutPath "$INSTDIR"
  File "/oname=Example.exe" "${PRODUCT_FILE}"
  WriteRegStr HKU "${KEY}" "ProgramPath" "$INSTDIR\Example.exe"
SectionEnd
