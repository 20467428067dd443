begin Form FormScanner 0 0 600 420
  Caption = "Tarnwick"
  begin Panel Picture1 10 20 300 200
    begin Command CommandStart 24 150 97 25
      xptype = 2
      caption = "立刻扫描 \"&Go\" \\ \n\tend"
      enabled = false
      scale = 1.25
      whole = 3.0
      negative = -12
      font = font("Microsoft YaHei", 9, bold, italic)
    end
  end
  begin Label LabelAd 5 400 200 12
  end
end
