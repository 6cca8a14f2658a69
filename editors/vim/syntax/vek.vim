" Vim syntax file for VEK command files: the keywords of the command language, numbers and
" quoted texts. Anything else an item holds is a comment to VEK, or an argument item; only the
" language server (vek-lsp) can tell the two apart, by taking the items as the loop does.
if exists("b:current_syntax")
  finish
endif

" An item is a keyword only as a whole, whatever its case, between commas or line ends.
syntax match vekInstruction /\c\%(^\|,\)\s*\zs\%(outdir\|indir\|libdir\|output\|input\|library\|lib\|report\|patch\|atis\|com\|atc\|center\|north\|east\|relative\|rel\|alt\|type\|class\|object\|guils\|point\|vor\|diagnose\|delete\|import\|export\|setrange\|ndb\|custom\|mapcheck\|map\|find\|line\|color\|dots\|dot\|taxi\|river\|poly\|scale\|x\|y\|z\|ground\|fsnorth\|heading\|hdg\|pitch\|bank\|size\|range\|rwyne\|rwyse\|rwynw\|rwysw\|msg1\|msg2\|id\|msg3\|freq\|save\)\ze\s*\%(,\|\r\=$\)/
syntax match vekEnd /\%(^\|,\)\s*\zs\%(END\|end\)\ze\s*\%(,\|\r\=$\)/
syntax match vekNumber /\%(^\|,\)\s*\zs[-+]\=\%(\d\+\.\=\d*\|\.\d\+\)\%([eEdD][-+]\=\d\+\)\=\ze\s*\%(,\|\r\=$\)/
syntax region vekQuoted start=/"/ end=/"/

highlight default link vekInstruction Statement
highlight default link vekEnd Special
highlight default link vekNumber Number
highlight default link vekQuoted String

let b:current_syntax = "vek"
