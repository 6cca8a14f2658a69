" VEK command files are named NAME.DAT.
autocmd BufRead,BufNewFile *.DAT,*.dat setfiletype vek
