# Script mode: copies the manual page INPUT to OUTPUT with DATE (the last
# commit's day) as the date its .TH line carries.
file(READ ${INPUT} page)
string(REGEX REPLACE "^(\\.TH [^ ]+ [0-9]+) \"[^\"]*\"" "\\1 \"${DATE}\"" page "${page}")
file(WRITE ${OUTPUT} "${page}")
