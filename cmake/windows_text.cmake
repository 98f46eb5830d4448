# Writes OUT, a text for Windows whose every line ends in CR LF (as Notepad wants them): the text
# of IN, or with GROFF set, the manual page IN rendered by it as plain text for Windows (its
# register W set, which chooses the Windows ways where the page tells them apart).
#   cmake -DIN=... -DOUT=... [-DGROFF=/usr/bin/groff] -P windows_text.cmake
if(GROFF)
  # Plain ASCII without overstrikes or escapes, no hyphenation, lines of at most 78 columns; the
  # Windows rendering.
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rHY=0 -rW1 ${IN}
                  OUTPUT_VARIABLE content ERROR_VARIABLE warnings COMMAND_ERROR_IS_FATAL ANY)
  if(warnings)
    message(FATAL_ERROR "${IN}: ${warnings}")
  endif()
else()
  file(READ ${IN} content)
endif()
string(REPLACE "\r\n" "\n" content "${content}")
string(REPLACE "\n" "\r\n" content "${content}")
file(WRITE ${OUT} "${content}")
