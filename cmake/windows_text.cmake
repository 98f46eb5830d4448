# Writes OUT, a text for Windows whose every line ends in CR LF (as Notepad wants them): the text
# of IN, or with GROFF set, the manual page IN rendered by it as plain text for Windows (its
# register W set, which chooses the Windows ways where the page tells them apart).
#   cmake -DIN=... -DOUT=... [-DGROFF=/usr/bin/groff] -P windows_text.cmake
if(GROFF)
  # Plain ASCII without overstrikes or escapes, no hyphenation, lines of at most 78 columns; the
  # Windows rendering. Left-aligned, one blank between words and sentences: a plain text is read
  # in an editor's font, where justified lines show wide gaps. The lines before the page set that
  # up (-dAD=l is the same for a groff whose man macros set the adjustment themselves).
  set(plain ${OUT}.plain.roff)
  file(WRITE ${plain} ".na\n.ss 12 0\n")
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rHY=0 -dAD=l -rW1 ${plain} ${IN}
                  OUTPUT_VARIABLE content ERROR_VARIABLE warnings COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${plain})
  if(warnings)
    message(FATAL_ERROR "${IN}: ${warnings}")
  endif()
else()
  file(READ ${IN} content)
endif()
string(REPLACE "\r\n" "\n" content "${content}")
string(REPLACE "\n" "\r\n" content "${content}")
file(WRITE ${OUT} "${content}")
